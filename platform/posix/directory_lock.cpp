#include "platform/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "platform/posix/errno_map.h"
#include "platform/posix/fd.h"

namespace platform {

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
  if (this != &other) {
    Release();
    handle_ = other.handle_;
    other.handle_ = kNoHandle;
  }
  return *this;
}

// flock belongs to the open file description, so a second open of the directory, in this process
// or another, conflicts with it; it is independent of the record locks that the manifest's handles
// take, and it ends with the last descriptor of the description, which the system closes when the
// process dies.
Result<DirectoryLock> DirectoryLock::Take(const std::string& directory) {
  const int fd = posix::OpenFd(directory, O_RDONLY | O_DIRECTORY);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOTDIR) return Status::Failure(kPathNotFound);
    return Status::Failure(posix::MapErrno(error, directory));
  }
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return DirectoryLock(fd);
    if (errno == EINTR) continue;
    const int code = errno == EWOULDBLOCK ? kSharingViolation : posix::MapErrno(errno, directory);
    posix::CloseFd(fd);
    return Status::Failure(code);
  }
}

void DirectoryLock::Release() noexcept {
  if (handle_ == kNoHandle) return;
  // Closing the only descriptor releases the lock.
  posix::CloseFd(static_cast<int>(handle_));
  handle_ = kNoHandle;
}

}  // namespace platform
