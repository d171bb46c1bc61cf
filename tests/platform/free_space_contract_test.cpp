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

TEST_F(FreeSpaceContractTest, AFileHeldByAnotherProgramIsHeldOpenOnlyWhileItIsHeld) {
  const std::string path = Write("game.dll", "the game's");
  EXPECT_FALSE(platform::HeldOpen(path));
  EXPECT_FALSE(platform::HeldOpen(PathOf("missing.dll")));
  for (const auto mode : {HeldFile::Mode::kRead, HeldFile::Mode::kWrite}) {
    {
      HeldFile held(mode, path);
      ASSERT_TRUE(held.Holding());
      EXPECT_TRUE(platform::HeldOpen(path));
      // Looking changed nothing: the holder keeps it, and it is still there as it was.
      EXPECT_TRUE(platform::HeldOpen(path));
    }
    EXPECT_FALSE(platform::HeldOpen(path));
    EXPECT_EQ(Read("game.dll"), "the game's");
  }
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
