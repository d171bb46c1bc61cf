#pragma once

#include <string>

#include "tests/support/temp_dir.h"

namespace test {

// A drive root of the test's own, for what only a root shows (the doubled backslash behind
// "R:\"). Under Wine the wrapper that runs each test program (wine-run) links a free drive letter
// of its prefix to an empty directory and names it in DORVANE_TEST_DRIVE. Where there is none
// (Linux, or Windows without that wrapper) the test is skipped. The root is emptied after each
// test; Dir() is an ordinary temporary directory beside it.
class ScratchDriveTest : public TempDirTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The root, as the system reports it: "R:\".
  const std::string& Root() const { return root_; }

 private:
  std::string root_;
};

}  // namespace test
