#pragma once

#include <cstdint>

namespace platform {

// The platform code of a failed call of the system, from the number the system gave for it: errno
// on POSIX systems, GetLastError on Windows. Every failure of the platform layer is converted here,
// once. A failed call that left the number 0 behind is a failure all the same, on both systems:
// kGeneralFailure, never kOk.
int CodeOfSystemError(std::uint32_t number);

}  // namespace platform
