// The contract of the file copy, run unchanged against the POSIX copy and the Win32 one: every
// byte arrives, whatever the size, over an earlier target or into a new one, with nothing left
// beside it, and a read-only source gives a read-only copy.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/attributes.h"
#include "platform/file_system.h"
#include "tests/support/held_file.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::size_t EntriesIn(const std::string& directory) {
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(directory)) ++entries;
  return entries;
}

// Bytes that differ from block to block, so that a block copied twice or to the wrong place shows.
std::string Patterned(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 4096) & 0xff);
  return bytes;
}

struct ContentCase {
  const char* name;
  std::string bytes;
};

void PrintTo(const ContentCase& c, std::ostream* os) {
  *os << c.name;
}

class CopyContentTest : public test::TempDirTest, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(CopyContentTest, EveryByteArrivesInANewTargetAndOverAnEarlierOne) {
  const std::string& bytes = GetParam().bytes;
  const std::string source = Write("source.bin", bytes);
  const std::string fresh = PathOf("fresh.bin");
  const std::string earlier = Write("earlier.bin", Patterned(1000) + "an earlier, different file");

  ASSERT_TRUE(platform::CopyFileTo(source, fresh).ok());
  ASSERT_TRUE(platform::CopyFileTo(source, earlier).ok());
  EXPECT_EQ(test::ReadBytes(fresh), bytes);
  EXPECT_EQ(test::ReadBytes(earlier), bytes);
  EXPECT_EQ(test::ReadBytes(source), bytes);
  EXPECT_EQ(EntriesIn(Dir()), 3u) << "a temporary file was left behind";
}

const ContentCase kContents[] = {
    {"Empty", ""},
    {"OneByte", "x"},
    {"ControlBytes", std::string("\0\1\2\r\n\x1a\xff tail", 12)},
    // Past several buffers of the byte copy, ending in the middle of one.
    {"SeveralBuffersAndATail", Patterned(3 * 256 * 1024 + 17)},
    // Large enough to be sent on its way to the disk as soon as it is made.
    {"LargeEnoughToBeWrittenBackAtOnce", Patterned(8 * 1024 * 1024 + 5)},
};

INSTANTIATE_TEST_SUITE_P(Contents, CopyContentTest, ::testing::ValuesIn(kContents),
                         [](const auto& info) { return std::string(info.param.name); });

class CopyContractTest : public test::TempDirTest {};

TEST_F(CopyContractTest, AReadOnlySourceGivesAReadOnlyCopyOfItsBytes) {
  const std::string bytes = Patterned(70000);
  const std::string source = Write("read-only.bin", bytes);
  test::SetReadOnly(source, true);
  const std::string target = PathOf("copy.bin");

  ASSERT_TRUE(platform::CopyFileTo(source, target).ok());
  EXPECT_EQ(test::ReadBytes(target), bytes);
  const auto copied = platform::AttributesOf(target);
  ASSERT_TRUE(copied.ok());
  EXPECT_NE(*copied & platform::attributes::kReadOnly, 0u);
  const auto original = platform::AttributesOf(source);
  ASSERT_TRUE(original.ok());
  EXPECT_NE(*original & platform::attributes::kReadOnly, 0u);
  EXPECT_EQ(test::ReadBytes(source), bytes);
}

// What a copy tells of the file it made is what a look at the target finds afterwards: into a free
// place and over an earlier file, of a writable and of a read-only source.
TEST_F(CopyContractTest, ACopyTellsWhatItMadeAsTheTargetsStatusShowsIt) {
  const std::string writable = Write("writable.bin", Patterned(5000));
  const std::string read_only = Write("read-only.bin", Patterned(300));
  test::SetReadOnly(read_only, true);
  const std::string earlier = Write("earlier.bin", "an earlier, different file");
  struct Case {
    const char* name;
    const std::string& source;
    std::string target;
    bool free_place;
  };
  const Case cases[] = {{"a free place", writable, PathOf("fresh.bin"), true},
                        {"over an earlier file", writable, earlier, false},
                        {"a read-only source", read_only, PathOf("fresh-read-only.bin"), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Result<platform::FileStatus> made = platform::Status::Failure(platform::kGeneralFailure);
    const auto copied = c.free_place ? platform::CopyFileToFreePlace(c.source, c.target, nullptr, &made)
                                     : platform::CopyFileTo(c.source, c.target, nullptr, &made);
    ASSERT_TRUE(copied.ok());
    ASSERT_TRUE(made.ok()) << made.code();
    const auto found = platform::StatusOf(c.target);
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(*made, *found);
    EXPECT_EQ(made->kind, platform::FileStatus::Kind::kFile);
    EXPECT_EQ(made->read_only, &c.source == &read_only);
  }
}

// The flush after an install's copies changes none of them: not their bytes, their time or their
// protection (Windows lifts a read-only file's for its handle and must give it back).
TEST_F(CopyContractTest, AFlushToTheDiskLeavesTheCopiesAsTheyWere) {
  const std::string source = Write("source.bin", Patterned(5000));
  const std::string read_only_source = Write("read-only-source.bin", Patterned(300));
  test::SetReadOnly(read_only_source, true);
  const std::string copy = PathOf("copy.bin");
  const std::string read_only_copy = PathOf("read-only-copy.bin");
  ASSERT_TRUE(platform::CopyFileToFreePlace(source, copy).ok());
  ASSERT_TRUE(platform::CopyFileToFreePlace(read_only_source, read_only_copy).ok());
  const auto before = platform::StatusOf(copy);
  const auto read_only_before = platform::StatusOf(read_only_copy);
  ASSERT_TRUE(before.ok() && read_only_before.ok());
  ASSERT_TRUE(read_only_before->read_only);

  const platform::Status flushed = platform::FlushToDisk(Dir(), {copy, read_only_copy});
  ASSERT_TRUE(flushed.ok()) << flushed.code();
  EXPECT_EQ(*platform::StatusOf(copy), *before);
  EXPECT_EQ(*platform::StatusOf(read_only_copy), *read_only_before);
  EXPECT_EQ(test::ReadBytes(copy), Patterned(5000));
  EXPECT_EQ(test::ReadBytes(read_only_copy), Patterned(300));
}

TEST_F(CopyContractTest, ACopyOntoItsOwnSourceChangesNothing) {
  const std::string bytes = Patterned(5000);
  const std::string path = Write("self.bin", bytes);
  EXPECT_FALSE(platform::CopyFileTo(path, path).ok());
  EXPECT_EQ(test::ReadBytes(path), bytes);
  EXPECT_EQ(EntriesIn(Dir()), 1u);
}

// A watch that says "go on" until its nth report, and keeps what it heard.
class CountingWatch final : public platform::CopyWatch {
 public:
  explicit CountingWatch(int stop_at) : stop_at_(stop_at) {}
  bool Arrived(std::uint64_t bytes) override {
    if (bytes < last) decreasing = true;
    last = bytes;
    return ++reports != stop_at_;
  }
  int reports = 0;
  std::uint64_t last = 0;
  bool decreasing = false;

 private:
  const int stop_at_;
};

TEST_F(CopyContractTest, AWatchHearsEveryByteArrive) {
#ifdef _WIN32
  GTEST_SKIP() << "the Windows copy is one step and tells a watch nothing";
#endif
  const std::string bytes = Patterned(3 * 256 * 1024 + 17);
  const std::string source = Write("source.bin", bytes);
  CountingWatch watch(0);
  ASSERT_TRUE(platform::CopyFileTo(source, PathOf("copy.bin"), &watch).ok());
  EXPECT_EQ(test::ReadBytes(PathOf("copy.bin")), bytes);
  EXPECT_GE(watch.reports, 1);
  EXPECT_EQ(watch.last, bytes.size());
  EXPECT_FALSE(watch.decreasing);
}

TEST_F(CopyContractTest, AStoppedCopyLeavesNothingNewAndTheEarlierFileWhole) {
#ifdef _WIN32
  GTEST_SKIP() << "the Windows copy is one step and tells a watch nothing";
#endif
  const std::string bytes = Patterned(3 * 256 * 1024 + 17);
  const std::string source = Write("source.bin", bytes);
  const std::string earlier_bytes = "an earlier file";
  const std::string earlier = Write("earlier.bin", earlier_bytes);

  CountingWatch into_new(1);
  EXPECT_EQ(platform::CopyFileTo(source, PathOf("fresh.bin"), &into_new).code(), platform::kCancelled);
  EXPECT_FALSE(test::Exists(PathOf("fresh.bin")));
  CountingWatch over_earlier(1);
  EXPECT_EQ(platform::CopyFileTo(source, earlier, &over_earlier).code(), platform::kCancelled);
  EXPECT_EQ(test::ReadBytes(earlier), earlier_bytes);
  EXPECT_EQ(EntriesIn(Dir()), 2u) << "a part or a temporary file was left behind";
}

// A failed copy tells which of its two files it failed on, so that a report names the right one.
struct SideCase {
  const char* name;
  bool source_missing = false;
  std::optional<test::HeldFile::Mode> source_held = {};  // by another process during the copy
  bool target_folder_missing = false;
  bool target_held = false;
  bool free_place = false;
  platform::CopyStatus::Side side = platform::CopyStatus::Side::kTarget;
};

void PrintTo(const SideCase& c, std::ostream* os) {
  *os << c.name;
}

class CopySideTest : public test::TempDirTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(CopySideTest, AFailureNamesTheSideItFailedOn) {
  const SideCase& c = GetParam();
  const std::string source = c.source_missing ? PathOf("missing.bin") : Write("source.bin", "the lib's");
  const std::string target =
      c.target_folder_missing ? PathOf("gone") + test::Sep() + "copy.bin" : Write("copy.bin", "the game's");
  std::optional<test::HeldFile> held;
  if (c.source_held) held.emplace(*c.source_held, source);
  if (c.target_held) held.emplace(test::HeldFile::Mode::kRead, target);
  if (held) {
    ASSERT_TRUE(held->Holding());
  }
  const platform::CopyStatus copied =
      c.free_place ? platform::CopyFileToFreePlace(source, target) : platform::CopyFileTo(source, target);
  ASSERT_FALSE(copied.ok());
  EXPECT_EQ(copied.side(), c.side) << copied.code();
  // The code goes on as it was.
  EXPECT_EQ(platform::Status(copied).code(), copied.code());
}

using Side = platform::CopyStatus::Side;
INSTANTIATE_TEST_SUITE_P(
    Cases, CopySideTest,
    ::testing::Values(SideCase{.name = "AMissingSource", .source_missing = true, .side = Side::kSource},
                      SideCase{.name = "AMissingSourceToAFreePlace",
                               .source_missing = true,
                               .target_folder_missing = true,
                               .free_place = true,
                               .side = Side::kSource},
                      SideCase{.name = "ASourceHeldForWriting",
                               .source_held = test::HeldFile::Mode::kWrite,
                               .side = Side::kSource},
                      SideCase{.name = "AMissingTargetFolder", .target_folder_missing = true},
                      SideCase{.name = "ATargetHeldOpen", .target_held = true},
                      SideCase{.name = "AnOccupiedFreePlace", .free_place = true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
