#pragma once

#include <cstdint>
#include <string>

#include "platform/handle.h"
#include "platform/result.h"

namespace platform {

// An exclusive hold on a directory, so that only one operation of this system at a time works in
// it, whichever process (a window, a command line) runs it. Taken at once or not at all; never
// waited for. The system releases it when the holder ends, however it ends (kill -9, a crash, a
// power cut), so that no hold outlives its process. It is no lock on any file inside: other
// programs read and write the directory as before.
//
// POSIX: flock on the directory itself, so that nothing is added to it.
// Windows: the file `kDirectoryLockName` inside, opened without sharing and deleted when its handle
// closes. A power cut may leave the empty file behind; it holds nothing and is taken over.
class DirectoryLock {
 public:
  DirectoryLock() = default;
  DirectoryLock(DirectoryLock&& other) noexcept : handle_(other.handle_) { other.handle_ = kNoHandle; }
  DirectoryLock& operator=(DirectoryLock&& other) noexcept;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  ~DirectoryLock() { Release(); }

  // Takes the hold. Fails with kSharingViolation while another holder has it (another process, or
  // another DirectoryLock of this one); kFileNotFound / kPathNotFound when the directory is missing
  // or is no directory; the system's code when the hold cannot be made.
  static Result<DirectoryLock> Take(const std::string& directory);

  bool Held() const { return handle_ != kNoHandle; }
  void Release() noexcept;

 private:
  explicit DirectoryLock(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_ = kNoHandle;
};

// The name of the Windows lock file inside the directory it holds.
inline constexpr const char* kDirectoryLockName = "dorvane.lck";

}  // namespace platform
