#pragma once

#include <cstdint>

namespace platform {

// The platform code of a failed call of the system, from the number the system gave for it: errno
// on POSIX systems, GetLastError on Windows. Every failure of the platform layer is converted here,
// once. A failed call that left the number 0 behind is a failure all the same, on both systems:
// kGeneralFailure, never kOk.
int CodeOfSystemError(std::uint32_t number);

// The number that the system itself gave for a platform code, as a report shows it: on POSIX
// systems the errno behind the codes numbered as Windows numbers them (kIoDeviceError is EIO,
// kNotSameDevice EXDEV, ...), so that no Linux failure is shown under a Windows number; on Windows
// the code itself.
int SystemNumberOf(int code);

// The errno of Linux behind a platform code, as SystemNumberOf gives it on Linux; on any build.
int LinuxNumberOf(int code);

}  // namespace platform
