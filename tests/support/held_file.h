#pragma once

#include <memory>
#include <string>

#include "tests/support/child_process.h"

namespace test {

// A file held open by a second process (the support program hold_file), or a directory held by
// its DirectoryLock, for as long as this object lives.
class HeldFile {
 public:
  enum class Mode { kRead, kWrite, kDirectoryLock };
  HeldFile(Mode mode, const std::string& path);
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  // Lets the holder end, and with it its hold.
  ~HeldFile();

  // False when the second process could not open the file or take the lock.
  bool Holding() const { return holding_; }

  // Ends the holder at once, as kill -9 does: it lets go of nothing itself.
  void Kill();

 private:
  std::unique_ptr<ChildProcess> holder_;
  std::string marker_;
  bool holding_ = false;
};

}  // namespace test
