#include "tests/support/scratch_drive.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace test {

namespace {

// A search of an empty drive root finds nothing at all (a root has no "." and ".."), which
// mingw-w64's std::filesystem reports as a missing directory, so that error counts as empty.
std::size_t Entries(const std::string& directory) {
  std::error_code error;
  std::size_t entries = 0;
  for (fs::directory_iterator it(directory, error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    ++entries;
  }
  return entries;
}

void EmptyDirectory(const std::string& directory) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    SetReadOnly(entry.path().string(), false);
    fs::remove_all(entry.path(), error);
  }
}

}  // namespace

void ScratchDriveTest::SetUp() {
  const char* drive = std::getenv("DORVANE_TEST_DRIVE");
  if (drive == nullptr || *drive == '\0') GTEST_SKIP() << "no scratch drive (DORVANE_TEST_DRIVE)";
  TempDirTest::SetUp();
  root_ = std::string(drive) + "\\";
  ASSERT_TRUE(IsDirectory(root_)) << root_;
  EmptyDirectory(root_);
  ASSERT_EQ(Entries(root_), 0u) << root_ << " is not empty";
}

void ScratchDriveTest::TearDown() {
  if (!root_.empty()) EmptyDirectory(root_);
  TempDirTest::TearDown();
}

}  // namespace test
