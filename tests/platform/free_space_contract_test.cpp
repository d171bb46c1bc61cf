// The contract of the checks an install makes before its first change, run unchanged against the
// POSIX and the Win32 implementation: the free space of a directory's volume, and whether another
// program holds a file open.
#include <cstdint>
#include <string>

#include "platform/file_system.h"
#include "platform/result.h"
#include "platform/volume.h"
#include "tests/support/files.h"
#include "tests/support/held_file.h"
#include "tests/support/temp_dir.h"

namespace {

using test::HeldFile;

class FreeSpaceContractTest : public test::TempDirTest {};

TEST_F(FreeSpaceContractTest, AnExistingDirectoryHasRoomAndAMissingOneFails) {
  const auto free = platform::FreeSpaceOf(Dir());
  ASSERT_TRUE(free.ok()) << free.code();
  EXPECT_GT(*free, 0u);
  // A file inside names the same volume.
  const auto beside = platform::FreeSpaceOf(MakeDir("inner"));
  ASSERT_TRUE(beside.ok()) << beside.code();

  const auto missing = platform::FreeSpaceOf(PathOf("missing"));
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.code() == platform::kFileNotFound || missing.code() == platform::kPathNotFound)
      << missing.code();
}

// What the probe tells: "held", "free", or the code of its own failure.
namespace {
std::string Held(const std::string& path) {
  const auto held = platform::HeldOpen(path);
  if (!held) return "failed with " + std::to_string(held.code());
  return *held ? "held" : "free";
}
}  // namespace

TEST_F(FreeSpaceContractTest, AFileHeldByAnotherProgramIsHeldOpenOnlyWhileItIsHeld) {
  const std::string path = Write("game.dll", "the game's");
  EXPECT_EQ(Held(path), "free");
  EXPECT_EQ(Held(PathOf("missing.dll")), "free");
  for (const auto mode : {HeldFile::Mode::kRead, HeldFile::Mode::kWrite}) {
    {
      HeldFile held(mode, path);
      ASSERT_TRUE(held.Holding());
      EXPECT_EQ(Held(path), "held");
      // Looking changed nothing: the holder keeps it, and it is still there as it was.
      EXPECT_EQ(Held(path), "held");
    }
    EXPECT_EQ(Held(path), "free");
    EXPECT_EQ(Read("game.dll"), "the game's");
  }
}

// A file the probe may not open, a read-only one or a directory, is no file another program holds:
// the step that would replace it meets its refusal itself.
TEST_F(FreeSpaceContractTest, AFileThatCannotBeOpenedForTheProbeCountsAsFree) {
  const std::string read_only = Write("locked.cfg", "protected");
  ASSERT_TRUE(platform::SetReadOnly(read_only, true).ok());
  EXPECT_EQ(Held(read_only), "free");
  EXPECT_EQ(Held(MakeDir("folder")), "free");
  ASSERT_TRUE(platform::SetReadOnly(read_only, false).ok());
}

TEST_F(FreeSpaceContractTest, ACopyTakesTheSourcesSizeUnlessItIsCloned) {
  const std::string target = MakeDir("fa");
  const platform::CopyRoom room(target);
  const auto need = room.Of(Write("lib.dll", std::string(5000, 'x')));
  ASSERT_TRUE(need.ok()) << need.code();
  EXPECT_EQ(need->bytes, 5000u);
  const auto empty = room.Of(Write("empty.dll", ""));
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty->bytes, 0u);

  const auto missing = room.Of(PathOf("missing.dll"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.code(), platform::kFileNotFound);
}

}  // namespace
