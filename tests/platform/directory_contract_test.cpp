// The contract of the platform layer's directory search and current directory, run unchanged
// against the POSIX and the Win32 implementation: which entries a search delivers with which
// attributes, how it ends and fails, and how the current directory is changed and reported.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/attributes.h"
#include "platform/current_directory.h"
#include "platform/directory_search.h"
#include "platform/path_style.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::DirectorySearch;
namespace attributes = platform::attributes;

// The bits that no plain file in these tests may carry, and on which a search for kinds must agree
// with a full search; bits such as read-only stay out of those comparisons.
constexpr unsigned kNeverListed =
    attributes::kHidden | attributes::kSystem | attributes::kVolumeLabel | attributes::kDirectory;

// Every entry a search of the pattern delivers, by name; a name delivered twice fails the test.
std::map<std::string, unsigned> Entries(const std::string& pattern,
                                        DirectorySearch::Detail detail = DirectorySearch::Detail::kAll) {
  // Keyed by name, so the result comes out sorted by name whatever order the system delivers the
  // entries in.
  std::map<std::string, unsigned> entries;
  // Begin already stands on the first entry, so the loop reads Entry before its first Next; a
  // failed Begin is recorded and yields an empty map.
  auto search = DirectorySearch::Begin(pattern, detail);
  EXPECT_TRUE(search.ok()) << pattern << ": code " << search.code();
  if (!search) return entries;
  for (;;) {
    // emplace leaves the map unchanged and returns false in second when the name is already a key,
    // which is how a second delivery is caught.
    EXPECT_TRUE(entries.emplace(search->Entry().name, search->Entry().attributes).second)
        << search->Entry().name << " delivered twice";
    const auto next = search->Next();
    // A search ends only when Next fails, and kNoMoreFiles is the only ending accepted; any other
    // code fails the test, but the entries gathered so far are still returned.
    if (!next) {
      EXPECT_EQ(next.code(), platform::kNoMoreFiles);
      return entries;
    }
  }
}

// Taken from the ordered map, so the names are sorted byte by byte: "." and ".." come before
// "a.txt", as in the expected lists.
std::vector<std::string> Names(const std::map<std::string, unsigned>& entries) {
  std::vector<std::string> names;
  for (const auto& [name, flags] : entries) names.push_back(name);
  return names;
}

// The root of the file system that holds the temporary directory, as the system reports it.
std::string RootOf(const std::string& directory) {
  // On Windows, the drive root is the first three characters of the absolute path: a letter, a
  // colon and a separator. Everywhere else the root is "/".
  return platform::NativePathStyle() == platform::PathStyle::kWindows ? directory.substr(0, 3) : "/";
}

// Each test starts in a fresh temporary directory with four files, one of them read-only, and a
// subdirectory that holds a file one level down.
class DirectorySearchTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    test::TempDirTest::SetUp();
    Write("a.txt", "a");
    Write("no extension", "n");
    Write("two.dots.v2.dll", "d");
    Write("ro.txt", "r");
    // This is the only entry whose kReadOnly bit the tests expect to be set.
    test::SetReadOnly(PathOf("ro.txt"), true);
    MakeDir("sub");
    // inner.txt never appears in a listing of Dir(), which shows that a search stays inside the
    // named directory.
    test::WriteBytes(PathOf("sub") + test::Sep() + "inner.txt", "i");
  }

  // Joins the filter onto the temporary directory with the native separator: "*.txt" becomes Dir()
  // + Sep() + "*.txt".
  std::string Pattern(const std::string& filter) const { return Dir() + test::Sep() + filter; }
};

TEST_F(DirectorySearchTest, EveryNamePatternDeliversEachEntryOnceWithItsOwnName) {
  const std::vector<std::string> expected = {".",      "..",  "a.txt",          "no extension",
                                             "ro.txt", "sub", "two.dots.v2.dll"};
  // "*.*" must also match the names without a dot, "no extension" and "sub", so both patterns must
  // give the same seven names, including the dot entries.
  for (const char* filter : {"*.*", "*"}) EXPECT_EQ(Names(Entries(Pattern(filter))), expected) << filter;
}

TEST_F(DirectorySearchTest, AttributesTellDirectoriesAndReadOnlyFiles) {
  const auto entries = Entries(Pattern("*.*"));
  // Seven entries: the four files, sub, "." and "..".
  ASSERT_EQ(entries.size(), 7u);
  for (const char* directory : {".", "..", "sub"}) {
    EXPECT_NE(entries.at(directory) & attributes::kDirectory, 0u) << directory;
  }
  for (const char* file : {"a.txt", "no extension", "two.dots.v2.dll", "ro.txt"}) {
    EXPECT_EQ(entries.at(file) & kNeverListed, 0u) << file;
  }
  EXPECT_NE(entries.at("ro.txt") & attributes::kReadOnly, 0u);
  EXPECT_EQ(entries.at("a.txt") & attributes::kReadOnly, 0u);
}

// The listing and the tree ask only for the kinds of entries; those must be the same as a full
// search tells them.
TEST_F(DirectorySearchTest, ASearchForKindsTellsTheSameKinds) {
  const auto all = Entries(Pattern("*.*"));
  // A search for kinds may leave other bits out, so below, for each name, only the kNeverListed
  // bits are compared.
  const auto kinds = Entries(Pattern("*.*"), DirectorySearch::Detail::kKind);
  ASSERT_EQ(Names(kinds), Names(all));
  for (const auto& [name, flags] : all)
    EXPECT_EQ(kinds.at(name) & kNeverListed, flags & kNeverListed) << name;
}

TEST_F(DirectorySearchTest, APatternDeliversOnlyTheNamesItMatches) {
  // "*.txt" excludes "two.dots.v2.dll" and "no extension". A pattern without wildcards matches
  // only that one name.
  EXPECT_EQ(Names(Entries(Pattern("*.txt"))), (std::vector<std::string>{"a.txt", "ro.txt"}));
  EXPECT_EQ(Names(Entries(Pattern("a.txt"))), (std::vector<std::string>{"a.txt"}));
  // A pattern that matches nothing fails already at Begin, with kFileNotFound, rather than
  // yielding a search with no entries.
  const auto none = DirectorySearch::Begin(Pattern("*.none"));
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.code(), platform::kFileNotFound);
}

TEST_F(DirectorySearchTest, AnEmptyDirectoryDeliversOnlyItsDotEntries) {
  MakeDir("empty");
  // The dot entries match "*.*", so Begin succeeds even here, unlike the pattern that matches
  // nothing above.
  EXPECT_EQ(Names(Entries(PathOf("empty") + test::Sep() + "*.*")), (std::vector<std::string>{".", ".."}));
}

TEST_F(DirectorySearchTest, ASearchThatCannotBeginReportsWhy) {
  const std::string s = test::Sep();
  const auto missing = DirectorySearch::Begin(PathOf("missing") + s + "*.*");
  ASSERT_FALSE(missing.ok());
  // A missing directory gives kPathNotFound, not kFileNotFound, and so does a path that is missing
  // more than one level.
  EXPECT_EQ(missing.code(), platform::kPathNotFound);
  const auto deeper = DirectorySearch::Begin(PathOf("missing") + s + "deeper" + s + "*.*");
  ASSERT_FALSE(deeper.ok());
  EXPECT_EQ(deeper.code(), platform::kPathNotFound);
  // The code for a file in a directory's place differs between systems; that it fails is the
  // contract.
  EXPECT_FALSE(DirectorySearch::Begin(PathOf("a.txt") + s + "*.*").ok());
}

TEST_F(DirectorySearchTest, TheEndStaysTheEnd) {
  auto search = DirectorySearch::Begin(Pattern("a.txt"));
  ASSERT_TRUE(search.ok());
  // Next is called again after the end and must keep reporting kNoMoreFiles.
  EXPECT_EQ(search->Next().code(), platform::kNoMoreFiles);
  EXPECT_EQ(search->Next().code(), platform::kNoMoreFiles);
}

TEST_F(DirectorySearchTest, AMovedSearchGoesOnWhereItStood) {
  auto begun = DirectorySearch::Begin(Pattern("*.*"));
  ASSERT_TRUE(begun.ok());
  // The first name is taken before the move, and one Next has advanced the search, so the moved
  // object must go on from the second entry without restarting or skipping.
  std::vector<std::string> names = {begun->Entry().name};
  ASSERT_TRUE(begun->Next().ok());
  DirectorySearch moved = std::move(*begun);
  std::optional<DirectorySearch> again;
  // A second move into an optional, so the state must survive being moved out of an object that
  // was itself moved into.
  again.emplace(std::move(moved));
  do {
    names.push_back(again->Entry().name);
  } while (again->Next().ok());
  // The delivery order is unspecified, so the names are sorted before they are compared with a
  // full search; a missing or repeated name shows up as a difference.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, Names(Entries(Pattern("*.*"))));
}

TEST_F(DirectorySearchTest, TheRootCanBeSearched) {
  auto search = DirectorySearch::Begin(RootOf(Dir()) + "*.*");
  ASSERT_TRUE(search.ok()) << search.code();
  do {
    // Entry names are bare, with no part of the root path attached.
    EXPECT_EQ(search->Entry().name.find_first_of(test::Sep()), std::string::npos) << search->Entry().name;
  } while (search->Next().ok());
}

// Each test starts with the temporary directory as the current directory; sub_ holds the full path
// that MakeDir returned.
class CurrentDirectoryTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    test::TempDirTest::SetUp();
    sub_ = MakeDir("sub");
    Write("a.txt", "a");
    ASSERT_TRUE(platform::ChangeDirectory(Dir()).ok());
  }

  std::string Current() const {
    auto current = platform::CurrentDirectory();
    EXPECT_TRUE(current.ok()) << current.code();
    // On failure, the empty string makes the comparisons in the test fail instead of dereferencing
    // an error.
    return current ? *current : std::string();
  }

  std::string sub_;
};

TEST_F(CurrentDirectoryTest, TheCurrentDirectoryIsReportedAsAFullPathWithoutTrailingSeparator) {
  // The comparison is exact, so the reported path must be absolute with no trailing separator,
  // also after a relative change into sub.
  EXPECT_EQ(Current(), Dir());
  ASSERT_TRUE(platform::ChangeDirectory("sub").ok());
  EXPECT_EQ(Current(), sub_);
}

TEST_F(CurrentDirectoryTest, ResolvingATextGivesTheDirectoryValueAndStaysWhereItWas) {
  const std::string s = test::Sep();
  struct Case {
    std::string text;
    std::string value;
  };
  // Different spellings of a directory must all give one value: a trailing separator dropped, "."
  // and ".." folded, a doubled separator collapsed. The root keeps its separator.
  const Case cases[] = {
      {Dir(), Dir()},
      {sub_, sub_},
      {sub_ + s, sub_},
      {"sub", sub_},
      {"." + s + "sub", sub_},
      {"sub" + s + "..", Dir()},
      {".", Dir()},
      {Dir() + s + s + "sub", sub_},
      {RootOf(Dir()), RootOf(Dir())},
  };
  for (const auto& c : cases) {
    const auto value = platform::ResolveDirectory(c.text);
    ASSERT_TRUE(value.ok()) << c.text << ": code " << value.code();
    EXPECT_EQ(*value, c.value) << c.text;
    // Checked after each case, because resolving must leave the current directory where it was.
    EXPECT_EQ(Current(), Dir()) << "after " << c.text;
  }
}

TEST_F(CurrentDirectoryTest, AChangeThatFailsLeavesTheCurrentDirectory) {
  const std::string s = test::Sep();
  struct Case {
    std::string text;
    std::optional<int> code;  // none where the systems differ
  };
  // Only the last part is missing in the first two cases, so they give kFileNotFound. With
  // "deeper", a directory on the way is missing, so it gives kPathNotFound. The code for a file in
  // a directory's place differs between systems.
  const Case cases[] = {
      {"missing", platform::kFileNotFound},
      {PathOf("missing"), platform::kFileNotFound},
      {PathOf("missing") + s + "deeper", platform::kPathNotFound},
      {"a.txt", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto changed = platform::ChangeDirectory(c.text);
    EXPECT_FALSE(changed.ok()) << c.text;
    if (c.code) {
      EXPECT_EQ(changed.code(), *c.code) << c.text;
    }
    EXPECT_EQ(Current(), Dir()) << "after " << c.text;

    // Resolving must fail on the same texts, with the very code that ChangeDirectory gave,
    // including the a.txt case whose code is not fixed.
    const auto resolved = platform::ResolveDirectory(c.text);
    EXPECT_FALSE(resolved.ok()) << c.text;
    EXPECT_EQ(resolved.code(), changed.code()) << c.text;
    EXPECT_EQ(Current(), Dir()) << "after resolving " << c.text;
  }
}

}  // namespace
