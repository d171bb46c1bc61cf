#pragma once

#include <string>

namespace platform::posix {

// Turns the errno value of a failed call into the platform layer's code (platform::CodeOfSystemError,
// 0 included). ENOENT needs the path that failed: a missing file in an existing directory is
// kFileNotFound, a missing directory kPathNotFound.
int MapErrno(int error, const std::string& path);

// The same, for a call whose missing entry cannot be told apart from its directory.
int MapErrno(int error);

}  // namespace platform::posix
