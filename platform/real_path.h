#pragma once

#include <string>

#include "platform/result.h"

namespace platform {

// The one path of a directory or file that every way of naming it leads to: links followed, "."
// and ".." resolved. Two paths name the same entry when their real paths are equal (on Windows,
// without regard to ASCII case). Unlike ResolveDirectory it leaves the current directory alone, so
// a worker thread may ask. Fails with the system's code when the entry cannot be reached.
//
// POSIX: realpath. Windows: GetFullPathNameA, then GetLongPathNameA where the entry exists.
Result<std::string> RealPathOf(const std::string& path);

}  // namespace platform
