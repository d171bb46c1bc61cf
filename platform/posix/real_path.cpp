/*
 * Resolves a path with realpath and copies the result into a string, freeing what realpath
 * allocated; errno maps to a platform code.
 */
#include "platform/real_path.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/posix/errno_map.h"

namespace platform {

Result<std::string> RealPathOf(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return Status::Failure(posix::MapErrno(errno, path));
  std::string text(real);
  std::free(real);
  return text;
}

}  // namespace platform
