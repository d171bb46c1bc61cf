// The path rules of the directory trees, Windows ones included, on every system.
#include "ui/directory_paths.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using platform::LeadByteTable;
using platform::PathStyle;

const LeadByteTable kSingleByte;
// Shift-JIS: 0x95 0x5C is one character whose second byte has the backslash's code.
const LeadByteTable kShiftJis = LeadByteTable::FromRanges({{0x81, 0x9F}, {0xE0, 0xFC}});
const std::string kDoubleByteName = "\x95\x5C";

// Rules keeps a pointer to one of the global tables so that the three constants below can be
// constexpr aggregates. Get builds a new TPathRules from the style and that table on each call.
struct Rules {
  PathStyle style;
  const LeadByteTable* lead_bytes;
  TPathRules Get() const { return TPathRules(style, *lead_bytes); }
};
constexpr Rules kWindows{PathStyle::kWindows, &kSingleByte};
constexpr Rules kWindowsShiftJis{PathStyle::kWindows, &kShiftJis};
constexpr Rules kPosix{PathStyle::kPosix, &kSingleByte};

struct ChainCase {
  const char* name;
  Rules rules;
  std::string directory;
  std::vector<TChainLink> chain;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print a case in
// failure output, so a case shows as its name instead of as its raw bytes.
void PrintTo(const ChainCase& c, std::ostream* os) {
  *os << c.name;
}

class ChainTest : public ::testing::TestWithParam<ChainCase> {};

// RootOf must equal the name of the first link, so every case needs at least one link for front().
// A root's name keeps its separator even when the directory has none: "\\\\srv\\share" gives the
// root name "\\\\srv\\share\\" while that link's path stays "\\\\srv\\share".
TEST_P(ChainTest, RootAndChain) {
  const auto& c = GetParam();
  const auto rules = c.rules.Get();
  EXPECT_EQ(rules.ChainOf(c.directory), c.chain);
  EXPECT_EQ(rules.RootOf(c.directory), c.chain.front().name);
}

// Each link pairs the name shown at one level with the full path up to that level. A drive's
// letter keeps the case it was given, and under POSIX a backslash or a colon is part of a name.
const ChainCase kChains[] = {
    {"DriveRoot", kWindows, "C:\\", {{"C:\\", "C:\\"}}},
    {"DrivePath", kWindows, "C:\\FA\\Libs", {{"C:\\", "C:\\"}, {"FA", "C:\\FA"}, {"Libs", "C:\\FA\\Libs"}}},
    {"LowerCaseDriveKeepsItsCase", kWindows, "d:\\fa", {{"d:\\", "d:\\"}, {"fa", "d:\\fa"}}},
    {"ShareRoot", kWindows, "\\\\srv\\share\\", {{"\\\\srv\\share\\", "\\\\srv\\share\\"}}},
    {"ShareRootWithoutSeparator", kWindows, "\\\\srv\\share", {{"\\\\srv\\share\\", "\\\\srv\\share"}}},
    {"SharePath",
     kWindows,
     "\\\\srv\\share\\a\\b",
     {{"\\\\srv\\share\\", "\\\\srv\\share\\"}, {"a", "\\\\srv\\share\\a"}, {"b", "\\\\srv\\share\\a\\b"}}},
    {"DoubleByteNameEndingInBackslashCode",
     kWindowsShiftJis,
     "C:\\" + kDoubleByteName + "\\sub",
     {{"C:\\", "C:\\"},
      {kDoubleByteName, "C:\\" + kDoubleByteName},
      {"sub", "C:\\" + kDoubleByteName + "\\sub"}}},
    {"PosixRoot", kPosix, "/", {{"/", "/"}}},
    {"PosixPath", kPosix, "/home/u", {{"/", "/"}, {"home", "/home"}, {"u", "/home/u"}}},
    {"PosixBackslashIsACharacter", kPosix, "/a\\b", {{"/", "/"}, {"a\\b", "/a\\b"}}},
    {"PosixHasNoDrives", kPosix, "/C:", {{"/", "/"}, {"C:", "/C:"}}},
};

// The generator makes each case's name its test name, so the names must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ChainTest, ::testing::ValuesIn(kChains),
                         [](const auto& info) { return std::string(info.param.name); });

struct StepsCase {
  const char* name;
  Rules rules;
  std::string text;
  TDirectorySteps steps;
};

void PrintTo(const StepsCase& c, std::ostream* os) {
  *os << c.name;
}

class StepsTest : public ::testing::TestWithParam<StepsCase> {};

// StepsOf splits text into a start and the names behind it. The start is a drive with or without a
// separator, a root, a share, or empty for a relative path. For example, "C:/FA//Libs" gives the
// start "C:\\" and the names FA and Libs, because forward slashes count as separators and doubled
// or trailing separators give no empty names.
TEST_P(StepsTest, StartAndNames) {
  const auto& c = GetParam();
  EXPECT_EQ(c.rules.Get().StepsOf(c.text), c.steps);
}

// The names are kept as written: ".." is not resolved and "*.*" is not expanded. "c:rel\\x" keeps
// the bare start "c:", which is a different start from "C:\\".
const StepsCase kSteps[] = {
    {"DrivePath", kWindows, "C:\\FA\\Libs", {"C:\\", {"FA", "Libs"}}},
    {"DriveRelative", kWindows, "c:rel\\x", {"c:", {"rel", "x"}}},
    {"DriveAlone", kWindows, "D:", {"D:", {}}},
    {"RootOfTheCurrentDrive", kWindows, "\\FA", {"\\", {"FA"}}},
    {"Relative", kWindows, "Libs\\Desert\\", {"", {"Libs", "Desert"}}},
    {"ForwardSlashesAndDoubledSeparators", kWindows, "C:/FA//Libs", {"C:\\", {"FA", "Libs"}}},
    {"Share", kWindows, "\\\\srv\\share\\a\\..", {"\\\\srv\\share\\", {"a", ".."}}},
    {"DoubleByteName", kWindowsShiftJis, kDoubleByteName + "\\x", {"", {kDoubleByteName, "x"}}},
    {"Wildcard", kWindows, "C:\\FA\\*.*", {"C:\\", {"FA", "*.*"}}},
    {"PosixAbsolute", kPosix, "/a//b/", {"/", {"a", "b"}}},
    {"PosixRelative", kPosix, "a/../b", {"", {"a", "..", "b"}}},
    {"PosixTakesNoDrive", kPosix, "C:\\FA", {"", {"C:\\FA"}}},
    {"Empty", kPosix, "", {"", {}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, StepsTest, ::testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });

// A separator is added only when the directory does not already end in one. So "C:\\" gives
// "C:\\x" and "C:\\FA" gives "C:\\FA\\x". The directory ending in the double-byte name still gets
// its separator.
TEST(DirectoryPathsTest, SubdirectoryPathAddsOneSeparator) {
  const struct {
    Rules rules;
    std::string directory;
    std::string path;
  } cases[] = {
      {kWindows, "C:\\", "C:\\x"},
      {kWindows, "C:\\FA", "C:\\FA\\x"},
      {kWindowsShiftJis, "C:\\" + kDoubleByteName, "C:\\" + kDoubleByteName + "\\x"},
      {kWindows, "\\\\srv\\share\\", "\\\\srv\\share\\x"},
      {kPosix, "/", "/x"},
      {kPosix, "/a", "/a/x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.rules.Get().SubdirectoryPath(c.directory, "x"), c.path) << c.directory;
  }
}

// A drive is named only when the target begins with a drive whose letter differs from the source's
// drive, without regard to case. So "C:" to "c:" gives none, and so does a share target. A share
// to "e:\\a" gives "e:", and POSIX rules never give one.
TEST(DirectoryPathsTest, DriveChangeOnlyToAnotherDrive) {
  const struct {
    Rules rules;
    const char* from;
    const char* to;
    std::optional<std::string> change;
  } cases[] = {
      {kWindows, "C:\\a", "D:\\x", "D:"},
      {kWindows, "C:\\a", "c:\\b", std::nullopt},
      {kWindows, "C:\\a", "\\\\srv\\share\\x", std::nullopt},
      {kWindows, "\\\\srv\\share\\x", "e:\\a", "e:"},
      {kPosix, "/a", "/b", std::nullopt},
      {kPosix, "/a", "D:x", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.rules.Get().DriveChange(c.from, c.to), c.change) << c.from << " -> " << c.to;
  }
}

// Under Windows rules the colon of "C:dorvane.exe" also ends the drive part, and a trailing
// separator leaves an empty name. Under POSIX rules only "/" divides the path.
TEST(DirectoryPathsTest, FileNameIsThePartBehindTheLastSeparator) {
  const struct {
    Rules rules;
    std::string path;
    std::string name;
  } cases[] = {
      {kWindows, "C:\\Work\\MYAPP.EXE", "MYAPP.EXE"},
      {kWindows, "C:/Work/app.exe", "app.exe"},
      {kWindows, "C:dorvane.exe", "dorvane.exe"},
      {kWindows, "C:\\Work\\", ""},
      {kWindowsShiftJis, "C:\\Work\\" + kDoubleByteName, kDoubleByteName},
      {kPosix, "/usr/bin/dorvane", "dorvane"},
      {kPosix, "/opt/C:\\x.exe", "C:\\x.exe"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.rules.Get().FileNameOf(c.path), c.name) << c.path;
  }
}

// Either '*' or '?' is enough to count as a wildcard.
TEST(DirectoryPathsTest, Wildcards) {
  EXPECT_TRUE(HasWildcard("*.*"));
  EXPECT_TRUE(HasWildcard("a?c"));
  EXPECT_FALSE(HasWildcard("plain.txt"));
}

}  // namespace
