/*
 * Opens, closes, locks and writes descriptors and flushes a directory for the POSIX layer,
 * retrying interrupted calls except close, and returning the platform layer's codes.
 */
#include "platform/posix/fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/errno_map.h"
#include "platform/result.h"

namespace platform::posix {

int OpenFd(const std::string& path, int flags, unsigned mode) {
  for (;;) {
    // O_CLOEXEC keeps descriptors out of child programs; O_NONBLOCK keeps an open of a FIFO from
    // waiting for a writer.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

int CloseFd(int fd) {
  if (fd < 0) return kOk;
  // Linux releases the descriptor even when close reports EINTR, so it is never retried.
  if (::close(fd) == 0 || errno == EINTR) return kOk;
  return MapErrno(errno);
}

int LockWholeFile(int fd, bool exclusive) {
  struct flock lock {};
  lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  for (;;) {
    // An open-file-description lock conflicts with other opens of the file even in this process;
    // l_len 0 reaches the end however the file grows.
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return kOk;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return kSharingViolation;
    return MapErrno(errno);
  }
}

int WriteAll(int fd, const char* data, std::size_t size, const std::string& path) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return MapErrno(errno, path);
    }
    // A short write moves past the bytes taken and writes the rest from there.
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return kOk;
}

int SyncDirectory(const std::string& directory) {
  const int fd = OpenFd(directory, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return MapErrno(errno, directory);
  int code = kOk;
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    code = MapErrno(errno);
    break;
  }
  const int closed = CloseFd(fd);
  return code != kOk ? code : closed;
}

}  // namespace platform::posix
