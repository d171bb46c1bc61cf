// The rules of the platform layer's outcomes, run unchanged against the POSIX and the Win32
// implementation: a failed call of the system is a failure whatever number the system left, and
// a result is a value or a failure, never both and never neither.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/result.h"
#include "platform/system_error.h"

namespace {

// POSIX maps errno 0 and Win32 GetLastError 0 alike: a call that failed without saying why must
// never read as success, which would leave the caller working with a file it does not have.
TEST(ResultContractTest, EveryNumberOfAFailedCallIsAFailure) {
  EXPECT_EQ(platform::CodeOfSystemError(0), platform::kGeneralFailure);
  std::vector<std::uint32_t> read_as_success;
  for (std::uint32_t number = 0; number < 20000; ++number) {
    if (platform::CodeOfSystemError(number) == platform::kOk) read_as_success.push_back(number);
  }
  EXPECT_TRUE(read_as_success.empty()) << "the first: " << read_as_success.front();
}

// A failure made of the success code, a result made of a success, and the value of a failure
// read are bugs of the caller; every build ends the program there instead of going on with them.
TEST(ResultContractDeathTest, ABrokenRuleEndsTheProgram) {
  EXPECT_DEATH((void)platform::Status::Failure(platform::kOk), "failure was made of the success code");
  EXPECT_DEATH((void)platform::Result<int>(platform::Status()), "Result was made of a success");
  const platform::Result<std::string> failed = platform::Status::Failure(platform::kFileNotFound);
  EXPECT_EQ(failed.code(), platform::kFileNotFound);
  EXPECT_DEATH((void)*failed, "value of a failed Result was read");
  EXPECT_DEATH((void)failed->size(), "value of a failed Result was read");
}

}  // namespace
