/*
 * Finds the running program's path by reading /proc/self/exe.
 */
#include "platform/executable.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/posix/errno_map.h"

namespace platform {

Result<std::string> ExecutablePath() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return Status::Failure(posix::MapErrno(errno));
    // readlink cuts a long target silently and adds no terminator: a result that fills the buffer
    // may be cut, so the buffer doubles and the link is read again.
    if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace platform
