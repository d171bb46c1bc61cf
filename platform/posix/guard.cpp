#include "platform/posix/guard.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/posix/errno_map.h"
#include "platform/result.h"

namespace platform::posix {

int GuardExisting(const std::string& path, Descriptors& fds, bool* found) {
  struct stat info {};
  if (found != nullptr) *found = false;
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? kOk : MapErrno(errno, path);
  if (found != nullptr) *found = true;
  if (S_ISDIR(info.st_mode)) return kAccessDenied;
  if (!S_ISREG(info.st_mode)) return kOk;
  if (IsReadOnlyMode(info.st_mode)) return kAccessDenied;
  const int fd = fds.Keep(OpenFd(path, O_WRONLY | O_NOFOLLOW));
  if (fd < 0) return MapErrno(errno, path);
  return LockWholeFile(fd, /*exclusive=*/true);
}

}  // namespace platform::posix
