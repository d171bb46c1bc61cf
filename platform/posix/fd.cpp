#include "platform/posix/fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "platform/posix/errno_map.h"
#include "platform/result.h"

namespace platform::posix {

int OpenFd(const std::string& path, int flags, unsigned mode) {
  for (;;) {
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
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return kOk;
}

void SyncDirectory(const std::string& directory) {
  const int fd = OpenFd(directory, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace platform::posix

namespace platform::posix {

namespace {

constexpr std::size_t kLongestName = 255;  // bytes in one name, on every file system Linux uses
constexpr const char* kEnding = ".dorvane-tmp";

// FNV-1a of the whole name, so that two long names that begin alike get temporary names of their own.
std::string Digest(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const unsigned char c : name) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) text[static_cast<std::size_t>(i)] = kHex[hash & 15];
  return text;
}

}  // namespace

std::string TemporaryPathBeside(const std::string& target) {
  const auto slash = target.find_last_of('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  const std::string_view name = std::string_view(target).substr(name_start);
  const std::string ending = kEnding;
  if (1 + name.size() + ending.size() <= kLongestName)
    return target.substr(0, name_start) + "." + std::string(name) + ending;
  // A name too long for the usual form keeps as much of its beginning as fits, cut where a UTF-8
  // character begins, then "~" and the digest of the whole name.
  const std::string digest = Digest(name);
  std::size_t kept = kLongestName - 1 - 1 - digest.size() - ending.size();
  while (kept > 0 && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) --kept;
  return target.substr(0, name_start) + "." + std::string(name.substr(0, kept)) + "~" + digest + ending;
}

}  // namespace platform::posix
