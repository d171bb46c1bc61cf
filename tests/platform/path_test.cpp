// The pure path rules of both systems, run on both: a file's name and its directory, the
// temporary file beside a target, and which names are a cut-off write's leftovers.
#include "platform/path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using platform::PathStyle;
constexpr PathStyle kPosix = PathStyle::kPosix;
constexpr PathStyle kWindows = PathStyle::kWindows;

const char* NameOf(PathStyle style) {
  return style == kWindows ? "windows" : "posix";
}

// The store splits a recorded path at the style's separator alone and refuses a name that still
// holds a "/" or a ":" on Windows, so those must stay in the name.
TEST(PathTest, TheNameIsBehindTheLastSeparatorOfTheStyleAndTheDirectoryBeforeIt) {
  const struct {
    PathStyle style;
    std::string path;
    std::string name;
    std::string parent;
  } cases[] = {
      {kPosix, "/fa/a.dll", "a.dll", "/fa"},
      {kPosix, "a/b/c.dll", "c.dll", "a/b"},
      {kPosix, "c.dll", "c.dll", "."},
      {kPosix, "/c.dll", "c.dll", "/"},
      {kPosix, "/fa/", "", "/fa"},
      {kPosix, "a//c", "c", "a/"},
      {kPosix, "/fa/C:\\x.dll", "C:\\x.dll", "/fa"},
      {kWindows, "C:\\fa\\a.dll", "a.dll", "C:\\fa"},
      {kWindows, "C:\\a.dll", "a.dll", "C:\\"},
      {kWindows, "\\a.dll", "a.dll", "\\"},
      {kWindows, "ab\\c.dll", "c.dll", "ab"},
      {kWindows, "c.dll", "c.dll", "."},
      {kWindows, "C:\\fa\\", "", "C:\\fa"},
      {kWindows, "C:\\fa\\sub/a.dll", "sub/a.dll", "C:\\fa"},
      {kWindows, "C:a.dll", "C:a.dll", "."},
      {kWindows, "/fa/a.dll", "/fa/a.dll", "."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::FileNameOf(c.path, c.style), c.name) << NameOf(c.style) << " " << c.path;
    EXPECT_EQ(platform::ParentDirectoryOf(c.path, c.style), c.parent) << NameOf(c.style) << " " << c.path;
  }
}

// Under a code page of double-byte characters a second byte may be 0x5C, a backslash's code: in
// code page 932 "\x95\x5C" is one character (U+8868), in 936 "\xD5\x5C" (U+8AA0). Such a byte
// never separates, in either style, while a real separator right behind the character still does,
// and an odd run of lead bytes before a 0x5C makes the last of them its character's first byte.
TEST(PathTest, TheSecondByteOfADoubleByteCharacterNeverSeparates) {
  const auto cp932 = platform::LeadByteTable::FromRanges({{0x81, 0x9F}, {0xE0, 0xFC}});
  const auto cp936 = platform::LeadByteTable::FromRanges({{0x81, 0xFE}});
  const platform::LeadByteTable single_bytes;
  const struct {
    const char* code_page;
    const platform::LeadByteTable* lead_bytes;
    PathStyle style;
    std::string path;
    std::string name;
    std::string parent;
  } cases[] = {
      {"932", &cp932, kWindows, "C:\\fa\\\x95\x5C.txt", "\x95\x5C.txt", "C:\\fa"},
      {"932", &cp932, kWindows, "C:\\fa\\\x83\x5C\x83\x74\x83\x67.dat", "\x83\x5C\x83\x74\x83\x67.dat", "C:\\fa"},
      {"932", &cp932, kWindows, "C:\\fa\\\x95\x5C" "FA.exe", "\x95\x5C" "FA.exe", "C:\\fa"},
      {"932", &cp932, kWindows, "\x95\x5C", "\x95\x5C", "."},
      {"932", &cp932, kWindows, "C:\\\x83\x5C\\a.dll", "a.dll", "C:\\\x83\x5C"},
      {"932", &cp932, kWindows, "C:\\\x83\x5C\\", "", "C:\\\x83\x5C"},
      {"932", &cp932, kWindows, "\x83\x83\x5C" "a", "a", "\x83\x83"},
      {"932", &cp932, kWindows, "\x83\x83\x83\x5C" "a", "\x83\x83\x83\x5C" "a", "."},
      {"932", &cp932, kPosix, "/fa/\x95\x5C.txt", "\x95\x5C.txt", "/fa"},
      {"936", &cp936, kWindows, "C:\\fa\\\xD5\x5C.txt", "\xD5\x5C.txt", "C:\\fa"},
      {"936", &cp936, kWindows, "C:\\\xB1\x5C\\\xB1\x5C", "\xB1\x5C", "C:\\\xB1\x5C"},
      {"936", &cp936, kPosix, "/\xD5\x5C/\xD5\x5C", "\xD5\x5C", "/\xD5\x5C"},
      // Without double-byte characters the same bytes are a character and a backslash.
      {"1252", &single_bytes, kWindows, "C:\\fa\\\x95\x5C.txt", ".txt", "C:\\fa\\\x95"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::FileNameOf(c.path, c.style, *c.lead_bytes), c.name) << c.code_page << " " << c.path;
    EXPECT_EQ(platform::ParentDirectoryOf(c.path, c.style, *c.lead_bytes), c.parent) << c.code_page << " " << c.path;
  }
  // The temporary file of a target so named lies beside it, never in a folder of half its name.
  EXPECT_EQ(platform::TemporaryPathBeside("C:\\fa\\\x95\x5C.dat", kWindows, cp932),
            "C:\\fa\\.\x95\x5C.dat.dorvane-tmp");
}

// A target of 259 characters in a directory whose path has `directory` characters, on Windows.
std::string WindowsTarget(std::size_t length, std::size_t directory) {
  const std::string folder = "C:\\" + std::string(directory - 3, 'd');
  return folder + "\\" + std::string(length - folder.size() - 1, 'n');
}

// The forms are fixed: a stale temporary file that an earlier version left must still be found.
TEST(PathTest, TheTemporaryPathOfEachStyle) {
  const std::string long_name(243, 'x');  // one byte too long for ".NAME.dorvane-tmp"
  const std::string longest_name(242, 'x');
  const struct {
    PathStyle style;
    std::string target;
    std::string temporary;
  } cases[] = {
      {kPosix, "/fa/a.dll", "/fa/.a.dll.dorvane-tmp"},
      {kPosix, "a.dll", ".a.dll.dorvane-tmp"},
      {kPosix, "/fa/C:\\a.dll", "/fa/.C:\\a.dll.dorvane-tmp"},
      {kPosix, "/fa/" + longest_name, "/fa/." + longest_name + ".dorvane-tmp"},
      {kPosix, "/fa/" + long_name, "/fa/." + std::string(225, 'x') + "~0fceec1f31692e4f.dorvane-tmp"},
      {kWindows, "C:\\fa\\a.dll", "C:\\fa\\.a.dll.dorvane-tmp"},
      {kWindows, "C:/fa/a.dll", "C:/fa/.a.dll.dorvane-tmp"},
      {kWindows, "C:a.dll", "C:.a.dll.dorvane-tmp"},
      {kWindows, "a.dll", ".a.dll.dorvane-tmp"},
      {kWindows, "C:\\fa\\", "C:\\fa\\..dorvane-tmp"},
      // ".NAME.dorvane-tmp" adds 13 characters: it fits beside a target of 246, not of 247.
      {kWindows, WindowsTarget(246, 200),
       "C:\\" + std::string(197, 'd') + "\\." + std::string(45, 'n') + ".dorvane-tmp"},
      {kWindows, WindowsTarget(247, 200), "C:\\" + std::string(197, 'd') + "\\~" + std::string(45, 'n')},
      {kWindows, WindowsTarget(259, 200), "C:\\" + std::string(197, 'd') + "\\~" + std::string(57, 'n')},
      // A name of tildes alone is not its own stand-in.
      {kWindows, "C:\\" + std::string(240, 'd') + "\\" + std::string(10, '~'),
       "C:\\" + std::string(240, 'd') + "\\-" + std::string(9, '~')},
      // A target that does not fit itself is no reason for a second name.
      {kWindows, WindowsTarget(260, 200),
       "C:\\" + std::string(197, 'd') + "\\." + std::string(59, 'n') + ".dorvane-tmp"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::TemporaryPathBeside(c.target, c.style), c.temporary)
        << NameOf(c.style) << " " << c.target.size() << " characters";
  }
}

// Whatever the length, the temporary file lies in the target's directory, is not the target, and
// fits where the target fits: a name of 255 bytes on Linux, a path of 259 characters on Windows.
TEST(PathTest, TheTemporaryPathFitsBesideEveryTarget) {
  for (std::size_t length = 1; length <= 300; ++length) {
    const std::string name(length, 'x');
    const std::string posix = platform::TemporaryPathBeside("/fa/" + name, kPosix);
    EXPECT_EQ(posix.substr(0, 4), "/fa/") << length;
    EXPECT_NE(posix.substr(4), name) << length;
    if (length <= 255) {
      EXPECT_LE(posix.size() - 4, 255u) << length;
    }

    const std::string target = "C:\\fa\\" + name;
    const std::string windows = platform::TemporaryPathBeside(target, kWindows);
    EXPECT_EQ(windows.substr(0, 6), "C:\\fa\\") << length;
    EXPECT_NE(windows, target) << length;
    if (target.size() <= 259) {
      EXPECT_LE(windows.size(), 259u) << length;
    }
  }
}

TEST(PathTest, ALeftoverIsKnownByTheNameOnlyThisSystemGives) {
  const struct {
    std::string name;
    bool posix;
    bool windows;
  } cases[] = {
      {".a.dll.dorvane-tmp", true, true},
      {"." + std::string(225, 'x') + "~0fceec1f31692e4f.dorvane-tmp", true, true},
      {"." + std::string(242, 'x') + ".dorvane-tmp", true, true},  // 255 bytes
      {"." + std::string(243, 'x') + ".dorvane-tmp", false, true},
      {".a\\b.dorvane-tmp", true, false},
      {".C:b.dorvane-tmp", true, false},
      {"a.dll", false, false},
      {".dorvane-tmp", false, false},
      {"..dorvane-tmp", false, false},
      {"a.dll.dorvane-tmp", false, false},
      {".a.dll.dorvane-tm", false, false},
      {".A.DLL.DORVANE-TMP", false, false},
      {".", false, false},
      {"", false, false},
      // Windows' stand-in where the usual name does not fit: a file of that name may be anyone's.
      {"~dorvane.da", false, false},
      {"~a", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::IsLeftoverName(c.name, kPosix), c.posix) << c.name;
    EXPECT_EQ(platform::IsLeftoverName(c.name, kWindows), c.windows) << c.name;
  }
}

// The sweep after a cut-off write removes only a file whose name is a leftover's, so that no
// original is ever removed for one.
TEST(PathTest, OnlyALeftoversNameIsSweptBesideATarget) {
  const struct {
    PathStyle style;
    std::string target;
    std::optional<std::string> swept;
  } cases[] = {
      {kPosix, "/fa/a.dll", "/fa/.a.dll.dorvane-tmp"},
      {kPosix, "/fa/" + std::string(243, 'x'),
       "/fa/." + std::string(225, 'x') + "~0fceec1f31692e4f.dorvane-tmp"},
      {kPosix, "/fa/", std::nullopt},
      {kWindows, "C:\\fa\\a.dll", "C:\\fa\\.a.dll.dorvane-tmp"},
      {kWindows, "C:a.dll", "C:.a.dll.dorvane-tmp"},
      {kWindows, WindowsTarget(246, 200), platform::TemporaryPathBeside(WindowsTarget(246, 200), kWindows)},
      {kWindows, WindowsTarget(247, 200), std::nullopt},
      {kWindows, WindowsTarget(259, 100), std::nullopt},
      {kWindows, "C:\\fa\\", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::LeftoverPathBeside(c.target, c.style), c.swept)
        << NameOf(c.style) << " " << c.target.size() << " characters";
  }
}

}  // namespace
