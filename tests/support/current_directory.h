#pragma once

#include <filesystem>
#include <optional>

namespace test {

// Puts the process's current directory back where it was when the guard was made: when the guard
// goes, or earlier through Restore(). Every test that moves the current directory goes back
// through one of these (TempDirTest holds one), so that the next test starts where the runner
// started it.
class CurrentDirectoryGuard {
 public:
  CurrentDirectoryGuard();
  CurrentDirectoryGuard(const CurrentDirectoryGuard&) = delete;
  CurrentDirectoryGuard& operator=(const CurrentDirectoryGuard&) = delete;
  ~CurrentDirectoryGuard() { Restore(); }

  // Goes back now, before the guard goes: a directory that is current cannot be removed on every
  // system. Fails the running test when the directory cannot be entered again; once back, the
  // guard does nothing more.
  void Restore();

 private:
  std::optional<std::filesystem::path> saved_;
};

}  // namespace test
