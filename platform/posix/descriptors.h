#pragma once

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

}  // namespace platform::posix
