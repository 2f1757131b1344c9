#pragma once
// Loading a large users file allocates millions of small strings, on two threads. By default the C
// library makes the heap of each thread but the first usable a page or two at a time, with one system
// call each, which also holds up the page faults of the other thread; the first thread's heap grows
// by 128 KB at a time. With a top pad of 64 MB a thread's heap (a 64 MB reservation) is usable whole
// from the start, and the first thread's heap grows by 64 MB at a time; only pages that are touched
// take memory.

namespace editusr {

constexpr int kHeapStep = 64 << 20;

// Call first in main().
void GrowHeapsInLargeSteps();

}  // namespace editusr
