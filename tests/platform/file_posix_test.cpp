// The writer and the error codes where Linux gives the cases Windows never shows: links at the
// place of a file, and the system's own error numbers.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/posix/errno_map.h"
#include "platform/result.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class FilePosixTest : public test::TempDirTest {
 protected:
  // Replaces the file at `path` through the writer, as the manifest and the settings file are.
  void Replace(const std::string& path, const std::string& bytes) {
    auto writer = platform::FileWriter::Open(path);
    ASSERT_TRUE(writer) << "code " << writer.code();
    ASSERT_TRUE(writer->Write(bytes.data(), bytes.size()));
    ASSERT_TRUE(writer->Commit());
  }

  std::size_t EntriesIn(const std::string& dir) const {
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++entries;
    return entries;
  }
};

// A link at the place of the manifest is replaced by a file of its own; nothing is created or
// written where it leads, even where it leads nowhere yet.
TEST_F(FilePosixTest, ALinkAtTheWritersPlaceIsReplacedAndNothingIsWrittenWhereItLeads) {
  struct Case {
    const char* name;
    bool leads_to_a_file;
  };
  const Case cases[] = {{"to a file", true}, {"leading nowhere", false}};
  const std::string outside = MakeDir("outside");
  const std::string fa = MakeDir("fa");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string led_to = outside + "/" + c.name;
    if (c.leads_to_a_file) test::WriteBytes(led_to, "a file outside");
    const std::string target = fa + "/" + c.name + ".dat";
    fs::create_symlink(led_to, target);

    Replace(target, "new lines\r\n");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
    EXPECT_EQ(test::ReadBytes(target), "new lines\r\n");
    if (c.leads_to_a_file) {
      EXPECT_EQ(test::ReadBytes(led_to), "a file outside");
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(led_to))) << "a file was made where the link led";
    }
  }
  EXPECT_EQ(EntriesIn(outside), 1u);
}

// A crash while writing leaves the temporary file behind; the next write replaces it, whatever it
// is, and never writes through it.
TEST_F(FilePosixTest, AStaleTemporaryFileOfTheWriterIsReplaced) {
  struct Case {
    const char* name;
    void (*plant)(const std::string& stale, const std::string& outside);
  };
  const Case cases[] = {
      {"a file", [](const std::string& stale, const std::string&) { test::WriteBytes(stale, "half"); }},
      {"a read-only file",
       [](const std::string& stale, const std::string&) {
         test::WriteBytes(stale, "half");
         test::SetReadOnly(stale, true);
       }},
      {"a link to a file outside",
       [](const std::string& stale, const std::string& outside) { fs::create_symlink(outside, stale); }},
  };
  const std::string outside = Write("outside.txt", "not to be written");
  const std::string fa = MakeDir("fa");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = fa + "/" + c.name + ".dat";
    test::WriteBytes(target, "earlier");
    const std::string stale = platform::TemporaryPathBeside(target);
    c.plant(stale, outside);

    Replace(target, "later");
    EXPECT_EQ(test::ReadBytes(target), "later");
    EXPECT_FALSE(fs::exists(fs::symlink_status(stale)));
  }
  EXPECT_EQ(test::ReadBytes(outside), "not to be written");
}

// The system's errors become the codes whose texts the user reads; the rest keep their numbers.
// A link is refused, wherever it leads, and the file it leads to keeps its mode; of a file's mode
// only the owner's write bit comes and goes.
TEST_F(FilePosixTest, SetReadOnlyChangesOnlyTheOwnersWriteBitAndNeverFollowsALink) {
  const std::string file = Write("file", "x");
  ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
  fs::create_symlink(file, PathOf("link"));
  EXPECT_EQ(platform::SetReadOnly(PathOf("link"), true).code(), platform::kAccessDenied);
  EXPECT_EQ(fs::status(file).permissions(), fs::perms(0664));

  ASSERT_TRUE(platform::SetReadOnly(file, true).ok());
  EXPECT_EQ(fs::status(file).permissions(), fs::perms(0464));
  ASSERT_TRUE(platform::SetReadOnly(file, false).ok());
  EXPECT_EQ(fs::status(file).permissions(), fs::perms(0664));

  // A file its owner may not even read is protected and lifted all the same.
  ASSERT_EQ(::chmod(file.c_str(), 0000), 0);
  ASSERT_TRUE(platform::SetReadOnly(file, false).ok());
  EXPECT_EQ(fs::status(file).permissions(), fs::perms(0200));
  EXPECT_EQ(platform::SetReadOnly(PathOf("file") + "/below", false).code(), platform::kPathNotFound);
}

// A deletion that takes the caller's look at a file instead of its own meets whatever stands at
// the place by the time it deletes: a link put there since is not followed and the file it leads
// to stays, a folder stays, and a file gone is missing, as without the look.
TEST_F(FilePosixTest, ADeletionAfterTheCallersLookMeetsWhatStandsThereNow) {
  struct Case {
    const char* name;
    void (*replace)(const std::string& place, const std::string& elsewhere);
    int code;
  };
  const Case cases[] = {
      {"still the file", [](const std::string&, const std::string&) {}, platform::kOk},
      {"gone", [](const std::string& place, const std::string&) { fs::remove(place); }, platform::kFileNotFound},
      {"now a link",
       [](const std::string& place, const std::string& elsewhere) {
         fs::remove(place);
         fs::create_symlink(elsewhere, place);
       },
       -1},
      {"now a folder",
       [](const std::string& place, const std::string&) {
         fs::remove(place);
         fs::create_directory(place);
       },
       -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string place = Write("place.bin", "the lib's copy");
    const std::string elsewhere = Write("game.cfg", "the game's file");
    const auto looked = platform::StatusOf(place);
    ASSERT_TRUE(looked.ok());
    c.replace(place, elsewhere);
    const auto removed = platform::RemoveFile(place, &*looked);
    if (c.code == -1) {
      EXPECT_FALSE(removed.ok());
      EXPECT_TRUE(fs::exists(fs::symlink_status(place)));
    } else {
      EXPECT_EQ(removed.code(), c.code);
      EXPECT_FALSE(fs::exists(fs::symlink_status(place)));
    }
    EXPECT_EQ(test::ReadBytes(elsewhere), "the game's file");
    fs::remove_all(place);
  }
  // A read-only file found by the look is refused as without it.
  const std::string read_only = Write("read-only.bin", "x");
  ASSERT_EQ(::chmod(read_only.c_str(), 0444), 0);
  const auto looked = platform::StatusOf(read_only);
  ASSERT_TRUE(looked.ok());
  EXPECT_EQ(platform::RemoveFile(read_only, &*looked).code(), platform::kAccessDenied);
  EXPECT_TRUE(fs::exists(read_only));
}

TEST(ErrnoMapTest, EachErrorHasItsWindowsCodeOrKeepsItsOwn) {
  struct Case {
    int error;
    int code;
  };
  const Case cases[] = {
      {0, platform::kGeneralFailure},
      {ENOENT, platform::kFileNotFound},
      {ENOTDIR, platform::kPathNotFound},
      {EMFILE, platform::kTooManyOpenFiles},
      {ENFILE, platform::kTooManyOpenFiles},
      {EACCES, platform::kAccessDenied},
      {EPERM, platform::kAccessDenied},
      {EISDIR, platform::kAccessDenied},
      {EROFS, platform::kAccessDenied},
      {EEXIST, platform::kAlreadyExists},
      {ENOTEMPTY, platform::kDirectoryNotEmpty},
      {EXDEV, platform::kNotSameDevice},
      // Linux's EIO is 5, the code of a refused access, which it is not.
      {EIO, platform::kIoDeviceError},
      {ENOSPC, ENOSPC},
      {EFBIG, EFBIG},
      {ENAMETOOLONG, ENAMETOOLONG},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::posix::MapErrno(c.error), c.code) << "errno " << c.error;
  }
}

// A missing entry is a missing file where its directory exists and a missing directory otherwise.
TEST_F(FilePosixTest, AMissingEntryIsAFileOrADirectoryByItsParent) {
  MakeDir("there");
  EXPECT_EQ(platform::posix::MapErrno(ENOENT, PathOf("there/gone")), platform::kFileNotFound);
  EXPECT_EQ(platform::posix::MapErrno(ENOENT, PathOf("gone/gone")), platform::kPathNotFound);
  Write("a-file", "f");
  EXPECT_EQ(platform::posix::MapErrno(ENOENT, PathOf("a-file/gone")), platform::kPathNotFound);
}

}  // namespace
