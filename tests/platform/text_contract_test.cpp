// The contract of the platform layer's texts, volumes and executable, run unchanged against the
// POSIX and the Win32 implementation.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/collation.h"
#include "platform/executable.h"
#include "platform/volume.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::CompareText;
using platform::LetterCase;

TEST(CollationTest, OrderOfPlainTexts) {
  const struct {
    const char* a;
    const char* b;
    LetterCase letter_case;
    int sign;
  } cases[] = {
      {"Libs", "libs", LetterCase::kIgnored, 0},  {"alpha", "Beta", LetterCase::kIgnored, -1},
      {"Beta", "alpha", LetterCase::kIgnored, 1}, {"lib", "libs", LetterCase::kIgnored, -1},
      {"", "a", LetterCase::kSignificant, -1},    {"Libs", "Libs", LetterCase::kSignificant, 0},
  };
  for (const auto& c : cases) {
    const int result = CompareText(c.a, c.b, c.letter_case);
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " / " << c.b;
  }
  EXPECT_NE(CompareText("Libs", "libs", LetterCase::kSignificant), 0);
}

// Sorting needs a consistent order over every text the file system may hold, including bytes
// that are no valid character of the user's locale.
TEST(CollationTest, IsAConsistentOrderOverAnyBytes) {
  const std::vector<std::string> texts = {"",      "a",     "A",    "b",        "Z",
                                          "ab",    "\xff",  "\xc3", "\xc3\xa9", "\xc3\x89",
                                          "a\xff", "A\xff", "\x80", "\x80zz",   "\xc3\x89\xff",
                                          "z\x80", "libs",  "LIBS", "li bs"};
  const auto sign = [](int value) { return (value > 0) - (value < 0); };
  for (const auto letter_case : {LetterCase::kSignificant, LetterCase::kIgnored}) {
    for (const auto& a : texts) {
      EXPECT_EQ(CompareText(a, a, letter_case), 0);
      for (const auto& b : texts) {
        const int ab = sign(CompareText(a, b, letter_case));
        ASSERT_EQ(ab, -sign(CompareText(b, a, letter_case))) << a << " / " << b;
        for (const auto& c : texts) {
          const int bc = sign(CompareText(b, c, letter_case));
          const int ac = sign(CompareText(a, c, letter_case));
          if (ab <= 0 && bc <= 0) {
            ASSERT_LE(ac, 0) << a << " / " << b << " / " << c;
            if (ab < 0 || bc < 0) {
              ASSERT_LT(ac, 0) << a << " / " << b << " / " << c;
            }
          }
        }
      }
    }
  }
}

// A sort by keys must give the order, and the equal names, that CompareText gives.
TEST(CollationTest, SortKeysOrderAsTheTextsCompare) {
  const std::vector<std::string> texts = {"",         "a",        "A",      "b",     "Z",           "ab",
                                          "\xff",     "\xc3",     "\x80zz", "libs",  "LIBS",        "li bs",
                                          "\xc3\xa9", "\xc3\x89", "a\xff",  "A\xff", "Maps_2",      "maps-2",
                                          "Textures", "texture",  "10",     "9",     "\xc3\x89\xff"};
  const auto sign = [](int value) { return (value > 0) - (value < 0); };
  for (const auto letter_case : {LetterCase::kSignificant, LetterCase::kIgnored}) {
    for (const auto& a : texts) {
      for (const auto& b : texts) {
        const std::string key_a = platform::SortKey(a, letter_case);
        const std::string key_b = platform::SortKey(b, letter_case);
        EXPECT_EQ(sign(key_a.compare(key_b)), sign(CompareText(a, b, letter_case)))
            << "[" << a << "] / [" << b << "] ignoring case: " << (letter_case == LetterCase::kIgnored);
      }
    }
  }
}

TEST(CollationTest, LowerCase) {
  EXPECT_EQ(platform::LowerCaseText("C:\\FA\\Libs 2"), "c:\\fa\\libs 2");
  EXPECT_EQ(platform::LowerCaseText(""), "");
}

// Windows reports the case rules as flags; Wine and most volumes say "preserves, ignores", so the
// other combinations are shown here.
TEST(VolumeFlagsTest, CaseRulesOfTheFlags) {
  using namespace platform::volume_flags;
  const struct {
    std::uint32_t flags;
    bool case_sensitive;
    bool case_preserving;
  } cases[] = {
      {0, false, false},
      {kCasePreservedNames, false, true},
      {kCaseSensitiveSearch, true, true},
      {kCaseSensitiveSearch | kCasePreservedNames | 0x8, true, true},
      {0xfffffffc, false, false},
  };
  for (const auto& c : cases) {
    const auto volume = platform::VolumeCaseOfFlags(c.flags);
    EXPECT_EQ(volume.case_sensitive, c.case_sensitive) << std::hex << c.flags;
    EXPECT_EQ(volume.case_preserving, c.case_preserving) << std::hex << c.flags;
  }
}

class VolumeTest : public test::TempDirTest {};

// The flags say what the file system does: a name in other letter case finds the file exactly
// where case does not count.
TEST_F(VolumeTest, TemporaryDirectoryTellsItsCaseRulesAsItActs) {
  const auto volume = platform::VolumeCaseOf(Dir());
  ASSERT_TRUE(volume.ok()) << volume.code();
  EXPECT_TRUE(volume->case_preserving);
  Write("Case-Probe.txt", "probe");
  EXPECT_EQ(test::Exists(PathOf("CASE-PROBE.TXT")), !volume->case_sensitive);
}

TEST_F(VolumeTest, MissingDirectoryFails) {
  const auto volume = platform::VolumeCaseOf(PathOf("missing") + test::Sep() + "deeper");
  EXPECT_FALSE(volume.ok());
}

TEST(ExecutableTest, IsTheRunningTestProgram) {
  const auto path = platform::ExecutablePath();
  ASSERT_TRUE(path.ok()) << path.code();
  EXPECT_EQ(std::filesystem::path(*path).stem().string(), "platform_tests");
  EXPECT_TRUE(std::filesystem::path(*path).is_absolute());
}

}  // namespace
