#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/current_directory.h"
#include "tests/support/files.h"
#include "tests/support/separator.h"

namespace test {

// A fresh directory for each test, removed with everything in it afterwards. A test may move the
// current directory into it: the current directory is put back first, where it was when the test
// began.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The directory itself, as the system reports it (no trailing separator).
  const std::string& Dir() const { return dir_; }
  // A path inside it: Dir(), the separator and the name.
  std::string PathOf(const std::string& name) const { return dir_ + Sep() + name; }

  // Writes a file inside the directory and returns its path.
  std::string Write(const std::string& name, const std::string& bytes);
  std::string Read(const std::string& name) const { return ReadBytes(PathOf(name)); }
  std::string MakeDir(const std::string& name);

 private:
  std::string dir_;
  CurrentDirectoryGuard current_directory_;
};

}  // namespace test
