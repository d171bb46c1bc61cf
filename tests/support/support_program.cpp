#include "tests/support/support_program.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/executable.h"

namespace test {

std::string SupportProgram(const std::string& name) {
  const auto running = platform::ExecutablePath();
  EXPECT_TRUE(running.ok()) << "the running program's path is unknown: " << running.code();
  if (!running) return name;
  // CMake names the ending (".exe" on Windows, none elsewhere).
  return (std::filesystem::path(*running).parent_path() / (name + DORVANE_PROGRAM_SUFFIX)).string();
}

}  // namespace test
