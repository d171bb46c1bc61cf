#pragma once

#include <cstdint>

namespace platform {

// The value that every handle of the platform layer's objects (a file, a search, a directory's
// lock) holds while nothing is open, on every system: INVALID_HANDLE_VALUE on Windows, whatever the
// pointer size; on POSIX systems no descriptor and no directory stream.
inline constexpr std::intptr_t kNoHandle = -1;

}  // namespace platform
