#pragma once
// Fresh memory is expensive on small industrial boxes and virtual machines: every 4 KB page costs a
// fault. Loading a large users file allocates millions of small strings, so the programs let the C
// library's allocator back its heap with transparent huge pages (glibc.malloc.hugetlb=1). The C library
// reads that setting only at start, so the program restarts itself once with it; nothing else runs
// before. Without transparent huge pages, with the setting already given, with EDITUSR_NO_HUGE_PAGES
// set, or when the restart fails, the program simply goes on. In any case the heaps grow in large
// steps (see kTopPad), which the threads of a load need.

namespace editusr {

// Call first in main().
void UseHugePageHeap(char** argv);

}  // namespace editusr
