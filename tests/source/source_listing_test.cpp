#include "source/source_listing.h"

#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using Paths = std::vector<std::string>;

// Code page 932: lead bytes 0x81 to 0x9F and 0xE0 to 0xFC. 0x83 0x5C is a katakana whose second
// byte has the backslash's code.
const platform::LeadByteTable& Cp932() {
  static const auto table = platform::LeadByteTable::FromRanges({{0x81, 0x9F}, {0xE0, 0xFC}});
  return table;
}
const platform::LeadByteTable& NoDoubleBytes() {
  static const platform::LeadByteTable none;
  return none;
}

struct JoinCase {
  const char* title;
  std::string directory;
  std::string name;
  char separator;
  const platform::LeadByteTable* lead_bytes;
  std::string joined;
};

void PrintTo(const JoinCase& c, std::ostream* out) {
  *out << c.title;
}

class JoinPathTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinPathTest, JoinsWithOneSeparator) {
  const auto& c = GetParam();
  EXPECT_EQ(JoinPath(c.directory, c.name, c.separator, *c.lead_bytes), c.joined);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JoinPathTest,
    ::testing::Values(
        JoinCase{"DriveRoot", "C:\\", "a.dll", '\\', &NoDoubleBytes(), "C:\\a.dll"},
        JoinCase{"PlainDirectory", "C:\\libs", "a.dll", '\\', &NoDoubleBytes(), "C:\\libs\\a.dll"},
        JoinCase{"TrailingSeparator", "C:\\libs\\", "a.dll", '\\', &NoDoubleBytes(), "C:\\libs\\a.dll"},
        JoinCase{"NameBeginningWithSeparator", "C:\\libs", "\\a.dll", '\\', &NoDoubleBytes(),
                 "C:\\libs\\\\a.dll"},
        JoinCase{"Pattern", "C:\\libs", "*.*", '\\', &NoDoubleBytes(), "C:\\libs\\*.*"},
        // The last byte is the second half of a double-byte character, not a separator.
        JoinCase{"DoubleByteEndingIn92", "C:\\\x83\x5c", "a.dll", '\\', &Cp932(), "C:\\\x83\x5c\\a.dll"},
        JoinCase{"SameBytesWithoutDoubleBytes", "C:\\\x83\x5c", "a.dll", '\\', &NoDoubleBytes(),
                 "C:\\\x83\x5c"
                 "a.dll"},
        // Two lead bytes before the last one pair up with each other, so the last byte stands alone.
        JoinCase{"EvenRunOfLeadBytes", "C:\\\x83\x83\\", "a.dll", '\\', &Cp932(), "C:\\\x83\x83\\a.dll"},
        JoinCase{"OddRunOfLeadBytes", "C:\\\x83\x83\x83\\", "a.dll", '\\', &Cp932(),
                 "C:\\\x83\x83\x83\\\\a.dll"},
        JoinCase{"LeadBytesUpToTheStart", "\x83\\", "a", '\\', &Cp932(), "\x83\\\\a"},
        JoinCase{"SingleByteBeforeSeparator", "C:\\x\\", "a", '\\', &Cp932(), "C:\\x\\a"},
        JoinCase{"PosixRoot", "/", "a.dll", '/', &NoDoubleBytes(), "/a.dll"},
        JoinCase{"PosixDirectory", "/home/fa", "a.dll", '/', &NoDoubleBytes(), "/home/fa/a.dll"},
        // On POSIX a backslash is an ordinary byte of a name.
        JoinCase{"PosixBackslashIsNoSeparator", "/libs\\", "a", '/', &NoDoubleBytes(), "/libs\\/a"},
        JoinCase{"EmptyDirectoryGivesTheName", "", "a.dll", '\\', &NoDoubleBytes(), "a.dll"}));

TEST(NativeJoinPathTest, UsesTheSystemsSeparator) {
  const std::string s = test::Sep();
  EXPECT_EQ(JoinPath("x", "a"), "x" + s + "a");
  EXPECT_EQ(JoinPath("x" + s, "a"), "x" + s + "a");
}

// A target that takes only so many lines, as a list box that runs out of room.
class LimitedList : public TStrings {
 public:
  explicit LimitedList(std::size_t room) : room_(room) {}
  void Clear() override { lines.clear(); }
  void Add(const std::string& line) override {
    if (lines.size() == room_) throw std::length_error("full");
    lines.push_back(line);
  }
  Paths lines;

 private:
  std::size_t room_;
};

class SourceListingTest : public test::TempDirTest {
 protected:
  Paths List(const std::string& directory) {
    TStringVector list;
    list.Add("left over from the last directory");
    ListSourceFiles(directory, list);
    return list.Lines();
  }

  // The regular files in the directory, in the order the system's own directory listing gives.
  Paths FilesInSystemOrder() const {
    Paths files;
    for (const auto& entry : std::filesystem::directory_iterator(Dir())) {
      if (entry.is_regular_file()) files.push_back(PathOf(entry.path().filename().string()));
    }
    return files;
  }
};

TEST_F(SourceListingTest, ListsEveryFileInTheSearchsOrderAndNoDirectory) {
  for (int i = 0; i < 30; ++i) Write("file" + std::to_string((i * 7) % 30) + ".dll", "x");
  Write("no extension", "n");
  Write("two.dots.v2.txt", "t");
  Write("read-only.dll", "r");
  test::SetReadOnly(PathOf("read-only.dll"), true);
  MakeDir("sub");
  test::WriteBytes(PathOf("sub") + test::Sep() + "inner.dll", "i");

  const Paths listed = List(Dir());
  EXPECT_EQ(listed.size(), 33u);
  EXPECT_EQ(listed, FilesInSystemOrder()) << "the listing neither sorts nor skips a file";
}

TEST_F(SourceListingTest, ATrailingSeparatorGetsNoSecondOne) {
  Write("a.dll", "a");
  EXPECT_EQ(List(Dir() + test::Sep()), (Paths{PathOf("a.dll")}));
}

TEST_F(SourceListingTest, NothingToListGivesAnEmptyList) {
  MakeDir("empty");
  MakeDir("only-dirs");
  test::MakeDirectory(PathOf("only-dirs") + test::Sep() + "one");
  test::MakeDirectory(PathOf("only-dirs") + test::Sep() + "two");
  Write("a-file", "f");
  const std::string cases[] = {PathOf("empty"), PathOf("only-dirs"), PathOf("missing"),
                               PathOf("missing") + test::Sep() + "deeper", PathOf("a-file")};
  for (const auto& directory : cases) EXPECT_EQ(List(directory), Paths{}) << directory;
}

TEST_F(SourceListingTest, ATargetThatRefusesALineEndsTheListingAndKeepsWhatItTook) {
  for (const char* name : {"a", "b", "c"}) Write(name, name);
  LimitedList two(2);
  two.lines = {"stale"};
  EXPECT_THROW(ListSourceFiles(Dir(), two), std::length_error);
  ASSERT_EQ(two.lines.size(), 2u);
  const Paths all = FilesInSystemOrder();
  EXPECT_EQ(two.lines, Paths(all.begin(), all.begin() + 2));
  // The search was let go: the same directory lists again in full.
  EXPECT_EQ(List(Dir()).size(), 3u);
}

}  // namespace
