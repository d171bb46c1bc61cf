// The contract of the platform layer's files, run unchanged against the POSIX and the Win32
// implementation: the sharing of open files, read-only files, and the codes of failures.
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/attributes.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "tests/support/held_file.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::FileReader;
using platform::FileWriter;
using test::HeldFile;

class FileContractTest : public test::TempDirTest {};

// Reads in 7-byte pieces until Read returns zero; a failing Read also ends the loop, after the
// failure is recorded. For 17 bytes that is 7, 7, 3, then 0.
std::string ReadAll(FileReader& reader) {
  std::string bytes;
  char buffer[7];  // small, so that reading takes several calls
  for (;;) {
    auto got = reader.Read(buffer, sizeof buffer);
    EXPECT_TRUE(got.ok());
    if (!got || *got == 0) return bytes;
    bytes.append(buffer, *got);
  }
}

void WriteAndCommit(const std::string& path, const std::string& bytes) {
  auto writer = FileWriter::Open(path);
  ASSERT_TRUE(writer.ok()) << writer.code();
  ASSERT_TRUE(writer->Write(bytes.data(), bytes.size()).ok());
  ASSERT_TRUE(writer->Commit().ok());
}

TEST_F(FileContractTest, ReaderDeliversTheBytesAndThenTheEnd) {
  // The length is given because the bytes hold a zero. The CR LF and the other control byte must
  // come back too, so the reader must not translate text or stop early.
  const std::string bytes("line one\r\n\0\x1a tail", 17);
  auto reader = FileReader::Open(Write("a.txt", bytes));
  ASSERT_TRUE(reader.ok());
  EXPECT_EQ(ReadAll(*reader), bytes);
}

TEST_F(FileContractTest, WriterReplacesTheContentOnlyAtCommit) {
  const std::string path = Write("a.txt", "old content");
  auto writer = FileWriter::Open(path);
  ASSERT_TRUE(writer.ok());
  ASSERT_TRUE(writer->Write("new", 3).ok());
  // Before Commit the target still holds the old content.
  EXPECT_EQ(test::ReadBytes(path), "old content");
  ASSERT_TRUE(writer->Commit().ok());
  EXPECT_EQ(test::ReadBytes(path), "new");
}

TEST_F(FileContractTest, WriterGivenUpLeavesTheEarlierContentAndNoTrace) {
  const std::string path = Write("a.txt", "old content");
  {
    auto writer = FileWriter::Open(path);
    ASSERT_TRUE(writer.ok());
    ASSERT_TRUE(writer->Write("new", 3).ok());
  }
  EXPECT_EQ(test::ReadBytes(path), "old content");
  std::size_t entries = 0;
  // Only a.txt may remain, so dropping a writer without Commit must remove whatever it wrote on
  // the side.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Dir())) ++entries;
  EXPECT_EQ(entries, 1u) << "a temporary file was left behind";
}

TEST_F(FileContractTest, WriterCreatesAMissingFileEmptyAtOnce) {
  const std::string path = PathOf("new.txt");
  auto writer = FileWriter::Open(path);
  ASSERT_TRUE(writer.ok());
  // Open alone creates the missing file, already empty, before any Write or Commit.
  EXPECT_TRUE(platform::FileExists(path));
  EXPECT_EQ(test::ReadBytes(path), "");
}

TEST_F(FileContractTest, WriterKeepsTheFileWritableForItsOwner) {
  const std::string path = PathOf("new.txt");
  WriteAndCommit(path, "one");
  // A second open of a file that a committed writer produced must succeed, so Commit must leave
  // the file writable for its owner.
  WriteAndCommit(path, "two");
  EXPECT_EQ(test::ReadBytes(path), "two");
}

// prepare sets up the path before the open; writer picks FileWriter over FileReader; code is the
// code the open must fail with.
struct OpenFailureCase {
  const char* name;
  void (*prepare)(const std::string& path);
  bool writer;
  int code;
};

// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const OpenFailureCase& c, std::ostream* os) {
  *os << c.name;
}

class OpenFailureTest : public test::TempDirTest, public ::testing::WithParamInterface<OpenFailureCase> {};

TEST_P(OpenFailureTest, FailsWithTheWindowsCode) {
  const auto& c = GetParam();
  const std::string path = PathOf("target");
  c.prepare(path);
  const int code = c.writer ? FileWriter::Open(path).code() : FileReader::Open(path).code();
  EXPECT_EQ(code, c.code);
}

void Nothing(const std::string&) {}
void ADirectory(const std::string& path) {
  test::MakeDirectory(path);
}
void AReadOnlyFile(const std::string& path) {
  test::WriteBytes(path, "x");
  test::SetReadOnly(path, true);
}

// A directory fails with kAccessDenied for both reader and writer, as does writing a read-only
// file.
const OpenFailureCase kOpenFailures[] = {
    {"ReadMissingFile", Nothing, false, platform::kFileNotFound},
    {"ReadDirectory", ADirectory, false, platform::kAccessDenied},
    {"WriteDirectory", ADirectory, true, platform::kAccessDenied},
    {"WriteReadOnlyFile", AReadOnlyFile, true, platform::kAccessDenied},
};

// Each instance is named after its case, e.g.
// Cases/OpenFailureTest.FailsWithTheWindowsCode/ReadDirectory.
INSTANTIATE_TEST_SUITE_P(Cases, OpenFailureTest, ::testing::ValuesIn(kOpenFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileContractTest, MissingDirectoryIsCodeThreeForReaderAndWriter) {
  // The parent directory is missing, so both give kPathNotFound, not the kFileNotFound of a
  // missing file alone.
  const std::string path = PathOf("gone") + test::Sep() + "file.txt";
  EXPECT_EQ(FileReader::Open(path).code(), platform::kPathNotFound);
  EXPECT_EQ(FileWriter::Open(path).code(), platform::kPathNotFound);
}

TEST_F(FileContractTest, ReadOnlyFileCanStillBeRead) {
  const std::string path = Write("ro.txt", "kept");
  test::SetReadOnly(path, true);
  auto reader = FileReader::Open(path);
  ASSERT_TRUE(reader.ok());
  EXPECT_EQ(ReadAll(*reader), "kept");
}

// Sharing between handles of this one process: readers share with readers only.
TEST_F(FileContractTest, SharingBetweenHandlesOfOneProcess) {
  const std::string path = Write("shared.txt", "x");
  {
    auto first = FileReader::Open(path);
    ASSERT_TRUE(first.ok());
    EXPECT_TRUE(FileReader::Open(path).ok()) << "two readers share the file";
    // While one reader is open, writing, copying onto and removing the file all fail with
    // kSharingViolation.
    EXPECT_EQ(FileWriter::Open(path).code(), platform::kSharingViolation);
    EXPECT_EQ(platform::CopyFileTo(Write("source.txt", "y"), path).code(), platform::kSharingViolation);
    EXPECT_EQ(platform::RemoveFile(path).code(), platform::kSharingViolation);
  }
  {
    auto writer = FileWriter::Open(path);
    ASSERT_TRUE(writer.ok());
    // An open writer shares with nothing, not even another writer.
    EXPECT_EQ(FileReader::Open(path).code(), platform::kSharingViolation);
    EXPECT_EQ(FileWriter::Open(path).code(), platform::kSharingViolation);
  }
  EXPECT_TRUE(FileWriter::Open(path).ok()) << "a closed handle holds nothing";
  // The writer above was never committed, so the content is still "x".
  EXPECT_EQ(test::ReadBytes(path), "x");
}

TEST_F(FileContractTest, FileHeldForWritingByAnotherProcessCannotBeOpened) {
  const std::string path = Write("held.txt", "x");
  HeldFile held(HeldFile::Mode::kWrite, path);
  // HeldFile keeps the file open in another process while it lives; Holding is checked so that a
  // failed setup is not mistaken for a passing test.
  ASSERT_TRUE(held.Holding());
  EXPECT_EQ(FileReader::Open(path).code(), platform::kSharingViolation);
  EXPECT_EQ(FileWriter::Open(path).code(), platform::kSharingViolation);
  // Even reading the source for a copy is refused while another process writes it, and no target
  // may be created.
  EXPECT_EQ(platform::CopyFileTo(path, PathOf("copy.txt")).code(), platform::kSharingViolation)
      << "a file being written is no source to copy";
  EXPECT_FALSE(test::Exists(PathOf("copy.txt")));
}

TEST_F(FileContractTest, FileHeldForReadingByAnotherProcessCanBeReadButNotReplaced) {
  const std::string path = Write("held.txt", "x");
  HeldFile held(HeldFile::Mode::kRead, path);
  ASSERT_TRUE(held.Holding());
  // Reading alongside another process's reader is allowed, but replacing, copying onto and
  // removing the file are not.
  EXPECT_TRUE(FileReader::Open(path).ok());
  EXPECT_EQ(FileWriter::Open(path).code(), platform::kSharingViolation);
  EXPECT_EQ(platform::CopyFileTo(Write("source.txt", "y"), path).code(), platform::kSharingViolation);
  EXPECT_EQ(platform::RemoveFile(path).code(), platform::kSharingViolation);
  EXPECT_EQ(test::ReadBytes(path), "x");
}

TEST_F(FileContractTest, FileExistsOnlyForEntriesThatAreNoDirectory) {
  EXPECT_TRUE(platform::FileExists(Write("file.txt", "")));
  EXPECT_FALSE(platform::FileExists(MakeDir("dir")));
  EXPECT_FALSE(platform::FileExists(PathOf("missing")));
  EXPECT_FALSE(platform::FileExists(PathOf("missing") + test::Sep() + "file.txt"));
}

TEST_F(FileContractTest, CopyReplacesTheTargetAndKeepsTheModificationTime) {
  const std::string source = Write("source.bin", std::string("\0\1\2 texture", 11));
  // 400 days back gives a time that a fresh copy cannot match by accident.
  const auto old_time = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  std::filesystem::last_write_time(source, old_time);
  // The target is longer than the source, so a copy that did not truncate would leave a tail
  // behind.
  const std::string target = Write("target.bin", "earlier and longer content");
  ASSERT_TRUE(platform::CopyFileTo(source, target).ok());
  EXPECT_EQ(test::ReadBytes(target), test::ReadBytes(source));
  const auto copied_time = std::filesystem::last_write_time(target);
  // The copy's time may differ from the source's by less than two seconds.
  EXPECT_LT(std::chrono::abs(copied_time - old_time), std::chrono::seconds(2));
}

TEST_F(FileContractTest, CopyFailures) {
  const std::string source = Write("source.txt", "new");
  const std::string read_only = Write("ro.txt", "original");
  test::SetReadOnly(read_only, true);
  // A read-only target refuses the copy and keeps its content.
  EXPECT_EQ(platform::CopyFileTo(source, read_only).code(), platform::kAccessDenied);
  EXPECT_EQ(test::ReadBytes(read_only), "original");
  // A directory as the target gives kAccessDenied.
  EXPECT_EQ(platform::CopyFileTo(source, MakeDir("dir")).code(), platform::kAccessDenied);
  // A missing source gives kFileNotFound, and no target may be created.
  EXPECT_EQ(platform::CopyFileTo(PathOf("missing"), PathOf("copy")).code(), platform::kFileNotFound);
  EXPECT_FALSE(test::Exists(PathOf("copy")));
  EXPECT_EQ(platform::CopyFileTo(source, PathOf("gone") + test::Sep() + "copy").code(),
            platform::kPathNotFound);
}

TEST_F(FileContractTest, RemoveDeletesAFileAndRefusesTheRest) {
  const std::string file = Write("file.txt", "x");
  ASSERT_TRUE(platform::RemoveFile(file).ok());
  EXPECT_FALSE(test::Exists(file));
  // Removing the same file again gives kFileNotFound.
  EXPECT_EQ(platform::RemoveFile(file).code(), platform::kFileNotFound);
  EXPECT_EQ(platform::RemoveFile(PathOf("gone") + test::Sep() + "file.txt").code(), platform::kPathNotFound);
  // Directories are refused with kAccessDenied, not removed.
  EXPECT_EQ(platform::RemoveFile(MakeDir("dir")).code(), platform::kAccessDenied);
  const std::string read_only = Write("ro.txt", "x");
  test::SetReadOnly(read_only, true);
  EXPECT_EQ(platform::RemoveFile(read_only).code(), platform::kAccessDenied);
  EXPECT_TRUE(test::Exists(read_only));
}

// The protection comes and goes with the attribute that every other call reads, and with nothing
// else: the file keeps its bytes and its last-write time, by which fingerprints know it.
TEST_F(FileContractTest, SetReadOnlyProtectsAFileAndLiftsTheProtection) {
  const std::string file = Write("texture.bin", std::string("\0\1 bytes", 8));
  const auto old_time = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  std::filesystem::last_write_time(file, old_time);
  const auto before = platform::StatusOf(file);
  ASSERT_TRUE(before.ok());
  EXPECT_FALSE(before->read_only);

  // Each state is set twice in a row, to show that setting a state already in place succeeds and
  // changes nothing.
  for (const bool read_only : {true, true, false, false}) {
    SCOPED_TRACE(read_only ? "protect" : "lift");
    ASSERT_TRUE(platform::SetReadOnly(file, read_only).ok());
    const auto attributes = platform::AttributesOf(file);
    ASSERT_TRUE(attributes.ok());
    EXPECT_EQ((*attributes & platform::attributes::kReadOnly) != 0, read_only);
    const auto status = platform::StatusOf(file);
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(status->read_only, read_only);
    EXPECT_EQ(status->size, before->size);
    // Size and last-write time stay as they were in every round.
    EXPECT_EQ(status->time, before->time);
    EXPECT_EQ(test::ReadBytes(file), std::string("\0\1 bytes", 8));
    if (read_only) {
      // While protected, the file cannot be removed.
      EXPECT_EQ(platform::RemoveFile(file).code(), platform::kAccessDenied);
    }
  }
  // The copy of a protected file arrives protected, and lifting the copy's leaves the source's.
  ASSERT_TRUE(platform::SetReadOnly(file, true).ok());
  const std::string copy = PathOf("copy.bin");
  ASSERT_TRUE(platform::CopyFileToFreePlace(file, copy).ok());
  // The copy arrives protected.
  EXPECT_TRUE(platform::StatusOf(copy)->read_only);
  ASSERT_TRUE(platform::SetReadOnly(copy, false).ok());
  EXPECT_TRUE(platform::RemoveFile(copy).ok());
  // Lifting the copy's protection leaves the source protected.
  EXPECT_TRUE(platform::StatusOf(file)->read_only);
}

TEST_F(FileContractTest, SetReadOnlyRefusesWhatIsNoFile) {
  const std::string dir = MakeDir("dir");
  struct Case {
    const char* name;
    std::string path;
    int code;
  };
  const Case cases[] = {
      {"a directory", dir, platform::kAccessDenied},
      {"a missing file", PathOf("missing"), platform::kFileNotFound},
      {"a file in a missing directory", PathOf("gone") + test::Sep() + "file", platform::kPathNotFound},
  };
  for (const auto& c : cases) {
    // Both protecting and lifting fail, each with the same code for the same path.
    for (const bool read_only : {true, false})
      EXPECT_EQ(platform::SetReadOnly(c.path, read_only).code(), c.code) << c.name;
  }
  const auto attributes = platform::AttributesOf(dir);
  ASSERT_TRUE(attributes.ok());
  // The failed calls must not have marked the directory read-only.
  EXPECT_EQ(*attributes & platform::attributes::kReadOnly, 0u);
}

// The sweep after a write cut off by a crash removes the temporary file beside the target. Where a
// directory's path leaves no room for that file's usual name, Windows' writer takes a "~" name
// instead; a file of that name may be an original (FA's, or a lib's "~a" beside its "ab"), so the
// sweep leaves it, on both systems.
TEST_F(FileContractTest, TheSweepRemovesALeftoverAndNoFileOfAStandInsName) {
  const std::string target = Write("dorvane.dat", "record");
  // LeftoverPathBeside gives the path of the temporary file a writer would use beside the target.
  const auto leftover = platform::LeftoverPathBeside(target);
  ASSERT_TRUE(leftover.has_value());
  test::WriteBytes(*leftover, "half");
  ASSERT_TRUE(platform::RemoveLeftovers(target).ok());
  EXPECT_FALSE(test::Exists(*leftover));
  EXPECT_EQ(test::ReadBytes(target), "record");

  constexpr std::size_t kLongestPath = 259;
  const std::string name = "dorvane.dat";
  // The folder name fills the path to kLongestPath. For a Dir() of 20 characters and a
  // one-character separator, 259 - 20 - 2 - 11 = 226 'd's.
  const std::size_t rest = kLongestPath - Dir().size() - 2 * test::Sep().size() - name.size();
  // A folder name holds at most 255 characters, so a short Dir() cannot reach the limit with one
  // folder. A Dir() that is too long makes the unsigned subtraction wrap to a huge value, which
  // fails here as well.
  ASSERT_LE(rest, 255u) << "the temporary directory's path is too short for one folder to fill";
  const std::string folder = MakeDir(std::string(rest, 'd'));
  const std::string deep = folder + test::Sep() + name;
  test::WriteBytes(deep, "record");
  // A file with a "~" name beside the target in that folder; the sweep must leave it, and the
  // target, untouched.
  const std::string original = folder + test::Sep() + "~dorvane.da";
  test::WriteBytes(original, "an original");
  ASSERT_TRUE(platform::RemoveLeftovers(deep).ok());
  EXPECT_EQ(test::ReadBytes(original), "an original");
  EXPECT_EQ(test::ReadBytes(deep), "record");
}

}  // namespace
