/*
 * Returns a file's size in bytes as stat reports it, following links, or the platform code mapped
 * from errno.
 */
#include <sys/stat.h>

#include <cerrno>

#include "platform/file_system.h"
#include "platform/posix/errno_map.h"

namespace platform {

Result<std::uint64_t> FileSizeOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return Status::Failure(posix::MapErrno(errno, path));
  return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace platform
