/*
 * Saves the current directory when a guard is made and goes back to it once, failing the running
 * test when it cannot.
 */
#include "tests/support/current_directory.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace test {

CurrentDirectoryGuard::CurrentDirectoryGuard() : saved_(fs::current_path()) {}

void CurrentDirectoryGuard::Restore() {
  if (!saved_) return;
  std::error_code error;
  fs::current_path(*saved_, error);
  EXPECT_FALSE(error) << "cannot go back to " << saved_->string() << ": " << error.message();
  saved_.reset();
}

}  // namespace test
