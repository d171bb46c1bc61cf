#pragma once

#include <string>
#include <vector>

#include "platform/posix/fd.h"

namespace platform::posix {

// Closes the descriptors it holds however a call ends.
class Descriptors {
 public:
  Descriptors() = default;
  Descriptors(const Descriptors&) = delete;
  Descriptors& operator=(const Descriptors&) = delete;
  ~Descriptors() {
    for (int fd : fds_) CloseFd(fd);
  }

  int Keep(int fd) {
    if (fd >= 0) fds_.push_back(fd);
    return fd;
  }

  // Closes one of the kept descriptors now, for a caller that must know how the close went.
  int CloseNow(int fd) {
    std::erase(fds_, fd);
    return CloseFd(fd);
  }

 private:
  std::vector<int> fds_;
};

// Holds the file at `path` against other handles while it is replaced or deleted, the way Windows
// refuses to replace or delete a file that another handle has open. A missing file needs no
// guard; a read-only one or a directory is refused as Windows refuses it (kAccessDenied). A
// symbolic link or a special file is never opened: it is replaced or deleted itself, so nothing
// is ever written through a link. Returns the platform code; `found`, when given, tells whether
// anything stands at `path`.
int GuardExisting(const std::string& path, Descriptors& fds, bool* found = nullptr);

}  // namespace platform::posix
