#include "platform/win32/error_map.h"

#include <windows.h>

#include "platform/result.h"
#include "platform/system_error.h"

namespace platform::win32 {

// Windows' own numbers are the platform layer's codes, so they pass unchanged: 2 for a missing
// file (and for a search that matches nothing), 3 for a missing directory, 5 for a refused
// access, 32 for a sharing violation, 18 for the end of a directory search, 112 for a full disk.
//
// Wine gives the same numbers for every failure that it reports. Where it differs from Windows is
// in failing at all: it lets root write a read-only file, and lets a file be created or copied
// over a hidden or a system one. Those rules are kept at the calls (file.cpp, file_system.cpp).
int MapError(std::uint32_t error) {
  // A failed call that left no error behind must never read as success.
  if (error == ERROR_SUCCESS) return kGeneralFailure;
  return static_cast<int>(error);
}

int LastErrorCode() {
  return MapError(::GetLastError());
}

}  // namespace platform::win32

namespace platform {

int CodeOfSystemError(std::uint32_t number) {
  return win32::MapError(number);
}

int SystemNumberOf(int code) {
  return code;
}

}  // namespace platform
