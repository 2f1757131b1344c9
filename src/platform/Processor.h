#pragma once
// The processor-specific wide paths (the XML scans, the cipher lanes) are chosen at run time. Setting
// EDITUSR_PORTABLE (to anything but empty or "0") keeps every such choice on the portable code, on
// any processor: for measuring what the wide paths give, and for telling whether a fault lies in one.

namespace editusr {

// False when EDITUSR_PORTABLE asks for the portable code; read once, at the first call.
bool WidePathsAllowed();

}  // namespace editusr
