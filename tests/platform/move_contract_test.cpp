// The contract of moving files and of making and removing directories, run unchanged against the
// POSIX and the Win32 implementation. The store keeps the originals that an install replaces by
// moving them, so a move must never replace, never copy, never lose a time stamp, and never pull
// a file from under a handle that still has it open.
#include <chrono>
#include <filesystem>
#include <map>
#include <utility>

#include "platform/attributes.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "tests/support/held_file.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::attributes::kDirectory;
using platform::attributes::kReadOnly;

class MoveContractTest : public test::TempDirTest {
 protected:
  // A file with a time stamp far from now, so that a move that rewrote the file would show.
  std::string OldFile(const std::string& name, const std::string& bytes) {
    const std::string path = Write(name, bytes);
    fs::last_write_time(path, old_time_);
    return path;
  }
  bool HasOldTime(const std::string& path) const {
    return std::chrono::abs(fs::last_write_time(path) - old_time_) < std::chrono::seconds(2);
  }

  const fs::file_time_type old_time_ = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
};

TEST_F(MoveContractTest, MoveKeepsContentTimeStampAndReadOnlyAttribute) {
  const std::string source = OldFile("original.dll", std::string("\0\1 game data", 12));
  test::SetReadOnly(source, true);
  const std::string target = MakeDir("backup") + test::Sep() + "original.dll";

  ASSERT_TRUE(platform::MoveFileTo(source, target).ok()) << "a read-only file may be moved";
  EXPECT_FALSE(test::Exists(source));
  EXPECT_EQ(test::ReadBytes(target), std::string("\0\1 game data", 12));
  EXPECT_TRUE(HasOldTime(target));
  const auto attributes = platform::AttributesOf(target);
  ASSERT_TRUE(attributes.ok());
  EXPECT_TRUE(*attributes & kReadOnly);

  ASSERT_TRUE(platform::MoveFileTo(target, source).ok()) << "and moved back";
  EXPECT_EQ(test::ReadBytes(source), std::string("\0\1 game data", 12));
  EXPECT_TRUE(HasOldTime(source));
}

// A file with a second name elsewhere moves like any other: the move reports what it did.
TEST_F(MoveContractTest, AFileWithAnotherLinkMovesIntoAnotherDirectory) {
  const std::string source = Write("original.dll", "game data");
  const std::string other_name = Dir() + test::Sep() + "hard-link.dll";
  fs::create_hard_link(source, other_name);
  const std::string target = MakeDir("backup") + test::Sep() + "original.dll";

  ASSERT_TRUE(platform::MoveFileTo(source, target).ok());
  EXPECT_FALSE(test::Exists(source));
  EXPECT_EQ(test::ReadBytes(target), "game data");
  EXPECT_EQ(test::ReadBytes(other_name), "game data");
}

struct MoveFailureCase {
  const char* name;
  // Prepares the directory and returns the source and the target of the move.
  std::pair<std::string, std::string> (*prepare)(const std::string& dir);
  int code;
};

void PrintTo(const MoveFailureCase& c, std::ostream* os) {
  *os << c.name;
}

std::string In(const std::string& dir, const std::string& name) {
  return dir + test::Sep() + name;
}
std::string Put(const std::string& path, const std::string& bytes) {
  test::WriteBytes(path, bytes);
  return path;
}

const MoveFailureCase kMoveFailures[] = {
    {"TargetIsAFile",
     [](const std::string& d) {
       return std::pair(Put(In(d, "source"), "source"), Put(In(d, "target"), "target"));
     },
     platform::kAlreadyExists},
    {"TargetIsADirectory",
     [](const std::string& d) {
       test::MakeDirectory(In(d, "target"));
       return std::pair(Put(In(d, "source"), "source"), In(d, "target"));
     },
     platform::kAlreadyExists},
    {"TargetIsTheSourceItself",
     [](const std::string& d) { return std::pair(Put(In(d, "source"), "source"), In(d, "source")); },
     platform::kAlreadyExists},
    // Between two directories the move itself refuses what stands at the target, also another
    // link of the very file, onto which Wine's move would report success and change nothing.
    {"TargetInAnotherDirectoryIsAFile",
     [](const std::string& d) {
       test::MakeDirectory(In(d, "other"));
       return std::pair(Put(In(d, "source"), "source"), Put(In(In(d, "other"), "source"), "target"));
     },
     platform::kAlreadyExists},
    {"TargetInAnotherDirectoryIsADirectory",
     [](const std::string& d) {
       test::MakeDirectory(In(d, "other"));
       test::MakeDirectory(In(In(d, "other"), "source"));
       return std::pair(Put(In(d, "source"), "source"), In(In(d, "other"), "source"));
     },
     platform::kAlreadyExists},
    {"TargetInAnotherDirectoryIsAnotherLinkOfTheSource",
     [](const std::string& d) {
       test::MakeDirectory(In(d, "other"));
       const std::string source = Put(In(d, "source"), "source");
       fs::create_hard_link(source, In(In(d, "other"), "source"));
       return std::pair(source, In(In(d, "other"), "source"));
     },
     platform::kAlreadyExists},
    {"SourceMissing", [](const std::string& d) { return std::pair(In(d, "missing"), In(d, "target")); },
     platform::kFileNotFound},
    {"SourceDirectoryMissing",
     [](const std::string& d) { return std::pair(In(In(d, "gone"), "x"), In(d, "target")); },
     platform::kPathNotFound},
    {"TargetDirectoryMissing",
     [](const std::string& d) {
       return std::pair(Put(In(d, "source"), "source"), In(In(d, "gone"), "target"));
     },
     platform::kPathNotFound},
    {"TargetDirectoryIsAFile",
     [](const std::string& d) {
       Put(In(d, "file"), "file");
       return std::pair(Put(In(d, "source"), "source"), In(In(d, "file"), "target"));
     },
     platform::kPathNotFound},
    {"SourceIsADirectory",
     [](const std::string& d) {
       test::MakeDirectory(In(d, "dir"));
       Put(In(In(d, "dir"), "inside"), "inside");
       return std::pair(In(d, "dir"), In(d, "target"));
     },
     platform::kAccessDenied},
};

class MoveFailureTest : public MoveContractTest, public ::testing::WithParamInterface<MoveFailureCase> {};

// Every entry of the directory, recursively, with a file's bytes or "<dir>".
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(entry.path(), dir).string();
    entries[name] = entry.is_directory() ? "<dir>" : test::ReadBytes(entry.path().string());
  }
  return entries;
}

TEST_P(MoveFailureTest, FailsWithTheWindowsCodeAndChangesNothing) {
  const auto& c = GetParam();
  const auto [source, target] = c.prepare(Dir());
  const auto before = Snapshot(Dir());
  EXPECT_EQ(platform::MoveFileTo(source, target).code(), c.code);
  EXPECT_EQ(Snapshot(Dir()), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, MoveFailureTest, ::testing::ValuesIn(kMoveFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// Windows refuses to move a file that a handle without shared deletion holds, and every handle
// of this system is such a handle.
TEST_F(MoveContractTest, AFileHeldOpenIsNotMoved) {
  const std::string path = OldFile("held.dll", "held");
  const std::string target = PathOf("moved.dll");
  {
    auto reader = platform::FileReader::Open(path);
    ASSERT_TRUE(reader.ok());
    EXPECT_EQ(platform::MoveFileTo(path, target).code(), platform::kSharingViolation)
        << "reader of this process";
  }
  {
    auto writer = platform::FileWriter::Open(path);
    ASSERT_TRUE(writer.ok());
    EXPECT_EQ(platform::MoveFileTo(path, target).code(), platform::kSharingViolation)
        << "writer of this process";
  }
  for (const auto mode : {test::HeldFile::Mode::kRead, test::HeldFile::Mode::kWrite}) {
    test::HeldFile held(mode, path);
    ASSERT_TRUE(held.Holding());
    EXPECT_EQ(platform::MoveFileTo(path, target).code(), platform::kSharingViolation) << "another process";
  }
  EXPECT_EQ(test::ReadBytes(path), "held");
  EXPECT_FALSE(test::Exists(target));
  ASSERT_TRUE(platform::MoveFileTo(path, target).ok()) << "a closed handle holds nothing";
  EXPECT_EQ(test::ReadBytes(target), "held");
}

TEST_F(MoveContractTest, MakeDirectoryCreatesOneLevelAndNeverTakesAnExistingName) {
  const std::string dir = PathOf("backup");
  ASSERT_TRUE(platform::MakeDirectory(dir).ok());
  EXPECT_TRUE(test::IsDirectory(dir));
  EXPECT_EQ(platform::MakeDirectory(dir).code(), platform::kAlreadyExists);
  const std::string file = Write("file", "kept");
  EXPECT_EQ(platform::MakeDirectory(file).code(), platform::kAlreadyExists);
  EXPECT_EQ(test::ReadBytes(file), "kept");
  EXPECT_EQ(platform::MakeDirectory(PathOf("gone") + test::Sep() + "sub").code(), platform::kPathNotFound);
  EXPECT_FALSE(test::Exists(PathOf("gone")));
}

TEST_F(MoveContractTest, RemoveEmptyDirectoryRemovesNothingElse) {
  const std::string full = MakeDir("full");
  test::WriteBytes(full + test::Sep() + "inside", "kept");
  EXPECT_EQ(platform::RemoveEmptyDirectory(full).code(), platform::kDirectoryNotEmpty);
  EXPECT_EQ(test::ReadBytes(full + test::Sep() + "inside"), "kept");

  const std::string file = Write("file", "kept");
  EXPECT_EQ(platform::RemoveEmptyDirectory(file).code(), platform::kNotADirectory);
  EXPECT_EQ(test::ReadBytes(file), "kept");

  EXPECT_EQ(platform::RemoveEmptyDirectory(PathOf("missing")).code(), platform::kFileNotFound);
  EXPECT_EQ(platform::RemoveEmptyDirectory(PathOf("gone") + test::Sep() + "sub").code(),
            platform::kPathNotFound);

  const std::string empty = MakeDir("empty");
  ASSERT_TRUE(platform::RemoveEmptyDirectory(empty).ok());
  EXPECT_FALSE(test::Exists(empty));
}

TEST_F(MoveContractTest, AttributesTellFilesFromDirectoriesAndReportWhatIsMissing) {
  const auto file = platform::AttributesOf(Write("file", "x"));
  ASSERT_TRUE(file.ok());
  EXPECT_FALSE(*file & kDirectory);
  EXPECT_FALSE(*file & kReadOnly);

  const std::string read_only = Write("ro", "x");
  test::SetReadOnly(read_only, true);
  const auto ro = platform::AttributesOf(read_only);
  ASSERT_TRUE(ro.ok());
  EXPECT_TRUE(*ro & kReadOnly);

  const auto dir = platform::AttributesOf(MakeDir("dir"));
  ASSERT_TRUE(dir.ok());
  EXPECT_TRUE(*dir & kDirectory);

  EXPECT_EQ(platform::AttributesOf(PathOf("missing")).code(), platform::kFileNotFound);
  EXPECT_EQ(platform::AttributesOf(PathOf("gone") + test::Sep() + "x").code(), platform::kPathNotFound);
  EXPECT_EQ(platform::AttributesOf(PathOf("file") + test::Sep() + "x").code(), platform::kPathNotFound);
}

// The status that an install notes of each copy, and that the uninstall compares: every change a
// user or a game can make shows in it, and nothing but a change does.
TEST_F(MoveContractTest, StatusTellsAFileBySizeAndTimeAndEveryOtherEntryByItsKind) {
  using Kind = platform::FileStatus::Kind;
  const std::string path = OldFile("data.pak", "twelve bytes");
  const auto noted = platform::StatusOf(path);
  ASSERT_TRUE(noted.ok());
  EXPECT_EQ(noted->kind, Kind::kFile);
  EXPECT_EQ(noted->size, 12u);
  EXPECT_EQ(platform::StatusOf(path)->time, noted->time) << "a file that nobody touched";

  // Rewritten to the same bytes and size: only the time tells.
  test::WriteBytes(path, "twelve bytes");
  const auto rewritten = platform::StatusOf(path);
  ASSERT_TRUE(rewritten.ok());
  EXPECT_EQ(rewritten->size, noted->size);
  EXPECT_NE(rewritten->time, noted->time);
  // A time set back to near the old one is still another time. (The Windows build's library sets
  // times in whole seconds, so there the step is one.)
#ifdef _WIN32
  fs::last_write_time(path, old_time_ + std::chrono::seconds(1));
#else
  fs::last_write_time(path, old_time_ + std::chrono::milliseconds(1));
#endif
  EXPECT_NE(platform::StatusOf(path)->time, noted->time);
  fs::last_write_time(path, old_time_);
  EXPECT_EQ(platform::StatusOf(path)->time, noted->time) << "the time as the system keeps it, no rounding";

  EXPECT_EQ(platform::StatusOf(MakeDir("folder"))->kind, Kind::kFolder);
  EXPECT_EQ(platform::StatusOf(PathOf("missing")).code(), platform::kFileNotFound);
  EXPECT_EQ(platform::StatusOf(PathOf("gone") + test::Sep() + "x").code(), platform::kPathNotFound);
#ifndef _WIN32
  // A link is a link, to a file or leading nowhere.
  fs::create_symlink(path, PathOf("link"));
  EXPECT_EQ(platform::StatusOf(PathOf("link"))->kind, Kind::kLink);
  fs::create_symlink(PathOf("missing"), PathOf("dangling"));
  EXPECT_EQ(platform::StatusOf(PathOf("dangling"))->kind, Kind::kLink);
#endif
}

TEST_F(MoveContractTest, AFolderMovesWithWhatItHoldsAndNeverOntoAnEntry) {
  const std::string folder = MakeDir("folder");
  Put(In(folder, "inside"), "the user's file");
  const std::string target = MakeDir("backup") + test::Sep() + "folder";
  Put(In(Dir(), "taken"), "taken");

  EXPECT_EQ(platform::MoveFolderOrLinkTo(folder, PathOf("taken")).code(), platform::kAlreadyExists);
  EXPECT_EQ(platform::MoveFolderOrLinkTo(folder, PathOf("backup")).code(), platform::kAlreadyExists);
  EXPECT_EQ(platform::MoveFolderOrLinkTo(PathOf("taken"), target).code(), platform::kAccessDenied)
      << "a file is moved by MoveFileTo";
  EXPECT_EQ(platform::MoveFolderOrLinkTo(PathOf("missing"), target).code(), platform::kFileNotFound);
  EXPECT_EQ(test::ReadBytes(In(folder, "inside")), "the user's file");

  ASSERT_TRUE(platform::MoveFolderOrLinkTo(folder, target).ok());
  EXPECT_FALSE(test::Exists(folder));
  EXPECT_EQ(test::ReadBytes(In(target, "inside")), "the user's file");
#ifndef _WIN32
  // A link to a folder moves as the link, and what it leads to stays where it is.
  fs::create_symlink(target, PathOf("link"));
  ASSERT_TRUE(platform::MoveFolderOrLinkTo(PathOf("link"), PathOf("moved-link")).ok());
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(PathOf("moved-link"))));
  EXPECT_EQ(test::ReadBytes(In(target, "inside")), "the user's file");
#endif
}

}  // namespace
