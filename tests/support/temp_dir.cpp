/*
 * SetUp creates a randomly named directory below the system's temporary path and keeps its
 * canonical path. TearDown puts back the current directory, makes the whole tree owner-writable
 * and removes it, ignoring errors.
 */
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace test {

namespace {

// Read-only entries could stop remove_all, so owner permissions are added first. Symlinks are
// neither followed nor changed, which leaves their targets outside the tree untouched.
void MakeAllWritable(const fs::path& root) {
  std::error_code error;
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, error);
  if (!fs::is_directory(fs::symlink_status(root, error))) return;
  for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
    if (!entry.is_symlink(error))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
  }
}

}  // namespace

void TempDirTest::SetUp() {
  std::random_device random;
  const auto base = fs::temp_directory_path();
  // create_directory returns false for a name that already exists, so up to 100 random names are
  // tried.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = base / ("dorvane-test-" + std::to_string(random()));
    std::error_code error;
    if (fs::create_directory(candidate, error)) {
      // The directory as the system reports it once a program changes into it.
      dir_ = fs::canonical(candidate).string();
      return;
    }
  }
  // dir_ stays empty, and TearDown then removes nothing.
  FAIL() << "no temporary directory";
}

void TempDirTest::TearDown() {
  // Out of the directory before it is removed.
  current_directory_.Restore();
  // This is reached after a failed SetUp.
  if (dir_.empty()) return;
  MakeAllWritable(dir_);
  std::error_code error;
  fs::remove_all(dir_, error);
}

std::string TempDirTest::Write(const std::string& name, const std::string& bytes) {
  const std::string path = PathOf(name);
  WriteBytes(path, bytes);
  return path;
}

std::string TempDirTest::MakeDir(const std::string& name) {
  const std::string path = PathOf(name);
  MakeDirectory(path);
  return path;
}

}  // namespace test
