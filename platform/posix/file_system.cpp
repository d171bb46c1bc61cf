#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/posix/errno_map.h"
#include "platform/posix/fd.h"

namespace platform {

using posix::CloseFd;
using posix::LockWholeFile;
using posix::MapErrno;
using posix::OpenFd;

namespace {

// Closes the descriptors it holds however the copy ends.
class Descriptors {
 public:
  ~Descriptors() {
    for (int fd : fds_) CloseFd(fd);
  }
  int Keep(int fd) {
    if (fd >= 0) fds_.push_back(fd);
    return fd;
  }

 private:
  std::vector<int> fds_;
};

// Holds the file at `path` against other handles while it is replaced or deleted, the way Windows
// refuses to replace or delete a file that another handle has open. A missing file needs no
// guard; a read-only one or a directory is refused as Windows refuses it.
int GuardExisting(const std::string& path, Descriptors& fds) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? kOk : MapErrno(errno, path);
  if (S_ISDIR(info.st_mode)) return kAccessDenied;
  if (!S_ISREG(info.st_mode)) return kOk;  // a link or special file is replaced, never opened
  if (posix::IsReadOnlyMode(info.st_mode)) return kAccessDenied;
  const int fd = fds.Keep(OpenFd(path, O_WRONLY | O_NOFOLLOW));
  if (fd < 0) return MapErrno(errno, path);
  return LockWholeFile(fd, /*exclusive=*/true);
}

int CopyBytes(int from, int to, const std::string& target) {
  std::vector<char> buffer(256 * 1024);
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return MapErrno(errno);
    }
    if (got == 0) return kOk;
    if (const int code = posix::WriteAll(to, buffer.data(), static_cast<std::size_t>(got), target); code != kOk)
      return code;
  }
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

Status CopyFileTo(const std::string& source, const std::string& target) {
  Descriptors fds;
  const int from = fds.Keep(OpenFd(source, O_RDONLY));
  if (from < 0) return Status::Failure(MapErrno(errno, source));
  struct stat info {};
  if (::fstat(from, &info) != 0) return Status::Failure(MapErrno(errno, source));
  if (!S_ISREG(info.st_mode)) return Status::Failure(kAccessDenied);
  if (const int code = LockWholeFile(from, /*exclusive=*/false); code != kOk) return Status::Failure(code);
  if (const int code = GuardExisting(target, fds); code != kOk) return Status::Failure(code);

  const std::string temporary = posix::TemporaryPathBeside(target);
  if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) return Status::Failure(MapErrno(errno, temporary));
  const int to = fds.Keep(OpenFd(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600));
  if (to < 0) return Status::Failure(MapErrno(errno, target));
  auto fail = [&](int code) {
    ::unlink(temporary.c_str());
    return Status::Failure(code);
  };
  if (const int code = CopyBytes(from, to, target); code != kOk) return fail(code);
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  if (::fchmod(to, info.st_mode & 07777) != 0 || ::futimens(to, times) != 0) return fail(MapErrno(errno));
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(MapErrno(errno, target));
  return Status();
}

Status RemoveFile(const std::string& path) {
  Descriptors fds;
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return Status::Failure(MapErrno(errno, path));
  if (const int code = GuardExisting(path, fds); code != kOk) return Status::Failure(code);
  if (::unlink(path.c_str()) != 0) return Status::Failure(MapErrno(errno, path));
  return Status();
}

}  // namespace platform
