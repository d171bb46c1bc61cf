/*
 * Holds a file against other handles before it is replaced or deleted. GuardExisting looks at the
 * entry first and decides whether it needs holding. GuardFile opens a writable regular file and
 * takes the exclusive whole-file lock on it. The descriptor is handed to fds, so the hold lives in
 * the caller's Descriptors.
 */
#include "platform/posix/guard.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/posix/attributes.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/fd.h"

namespace platform::posix {

Result<Found> GuardExisting(const std::string& path, Descriptors& fds) {
  struct stat info {};
  // lstat judges a link as itself and never follows it.
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return Found::kNothing;
    return Status::Failure(MapErrno(errno, path));
  }
  if (S_ISDIR(info.st_mode)) return Status::Failure(kAccessDenied);
  if (!S_ISREG(info.st_mode)) return Found::kEntry;
  // The read-only refusal comes from the mode alone, before any open is tried.
  if (IsReadOnlyMode(info.st_mode)) return Status::Failure(kAccessDenied);
  if (const int code = GuardFile(path, fds); code != kOk) return Status::Failure(code);
  return Found::kEntry;
}

int GuardFile(const std::string& path, Descriptors& fds) {
  // O_NOFOLLOW makes the open fail where a link has replaced the file since the look.
  const int fd = fds.Keep(OpenFd(path, O_WRONLY | O_NOFOLLOW));
  if (fd < 0) return MapErrno(errno, path);
  return LockWholeFile(fd, /*exclusive=*/true);
}

}  // namespace platform::posix
