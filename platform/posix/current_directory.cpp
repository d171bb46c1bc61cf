/*
 * Reads and changes the process's working directory, turning errno into the platform layer's
 * codes.
 */
#include "platform/current_directory.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/posix/errno_map.h"

namespace platform {

Result<std::string> CurrentDirectory() {
  std::vector<char> buffer(4096);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
    // Only ERANGE means the path outgrew the buffer, which then doubles (4096, 8192, ...) before
    // getcwd is asked again.
    if (errno != ERANGE) return Status::Failure(posix::MapErrno(errno));
    buffer.resize(buffer.size() * 2);
  }
}

Status ChangeDirectory(const std::string& path) {
  if (::chdir(path.c_str()) == 0) return Status();
  return Status::Failure(posix::MapErrno(errno, path));
}

}  // namespace platform
