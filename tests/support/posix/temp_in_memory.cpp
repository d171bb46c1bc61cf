/*
 * Points TMPDIR at /dev/shm when it is a directory, replacing any earlier value.
 */
#include "tests/support/temp_in_memory.h"

#include <stdlib.h>

#include <filesystem>

namespace test {

void PreferTemporaryDirectoriesInMemory() {
  std::error_code error;
  if (std::filesystem::is_directory("/dev/shm", error)) ::setenv("TMPDIR", "/dev/shm", 1);
}

}  // namespace test
