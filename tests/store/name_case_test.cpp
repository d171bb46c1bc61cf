#include "store/name_case.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NameCaseTest, NamesFoldAsWindowsFindsThem) {
  struct Case {
    std::string name;
    std::string folded;
  };
  const Case cases[] = {
      {"DATA.PAK", "data.pak"},
      {"Data.Pak", "data.pak"},
      {"units.dat", "units.dat"},
      {"", ""},
      {"\xc3\x9c"
       "bung.dat",
       "\xc3\xbc"
       "bung.dat"},                                              // Übung -> übung, two bytes each
      {"\xc3\x84\xc3\x96\xc3\x9c", "\xc3\xa4\xc3\xb6\xc3\xbc"},  // ÄÖÜ
      // Simple folding maps one code point to one: ß stays, capital sharp s becomes ß.
      {"stra\xc3\x9f"
       "e",
       "stra\xc3\x9f"
       "e"},
      {"\xe1\xba\x9e", "\xc3\x9f"},
      // Greek: capital and final sigma both fold to the small sigma.
      {"\xce\xa3\xce\x99\xcf\x82", "\xcf\x83\xce\xb9\xcf\x83"},
      // The Kelvin sign (three bytes) folds to an ASCII k.
      {"\xe2\x84\xaa.dll", "k.dll"},
      // Dotted capital I has no simple folding.
      {"\xc4\xb0", "\xc4\xb0"},
      // Cyrillic, and a letter beyond the basic plane (Deseret).
      {"\xd0\x9c\xd0\x98\xd0\xa0", "\xd0\xbc\xd0\xb8\xd1\x80"},
      {"\xf0\x90\x90\x80", "\xf0\x90\x90\xa8"},
      // Not UTF-8: ASCII letters fold, every other byte is kept as it is.
      {"D\xc4TA.PAK", "d\xc4ta.pak"},
      {"\xff"
       "AB",
       "\xff"
       "ab"},
      {"\xc3\x9c"
       "B\xff",
       "\xc3\x9c"
       "b\xff"},
      {"\xc0\x81"
       "A",
       "\xc0\x81"
       "a"},  // an overlong form
      {"\xed\xa0\x80"
       "A",
       "\xed\xa0\x80"
       "a"},  // a surrogate
      {"\xf4\x90\x80\x80"
       "A",
       "\xf4\x90\x80\x80"
       "a"},  // past U+10FFFF
      {"\xc3"
       "A",
       "\xc3"
       "a"},  // a sequence cut short
  };
  for (const auto& c : cases) EXPECT_EQ(FoldedName(c.name), c.folded) << c.name;
}

TEST(NameCaseTest, OnlyNamesThatDifferInCaseAloneArePairs) {
  struct Case {
    std::string a;
    std::string b;
    bool pair;
  };
  const Case cases[] = {
      {"a.dll", "A.dll", true},
      {"a.dll", "a.dll", false},  // the same name
      {"\xc3\x9c"
       "bung.dat",
       "\xc3\xbc"
       "bung.dat",
       true},
      // Latin-1 bytes are no letters: Ä and ä differ.
      {"\xc4.dat", "\xe4.dat", false},
      // A name in UTF-8 and the same letters in Latin-1 are two names.
      {"\xc3\x9c.dat", "\xdc.dat", false},
      {"a\xff", "A\xff", true},
      {"ss", "\xc3\x9f", false},
  };
  for (const auto& c : cases) EXPECT_EQ(DifferOnlyInCase(c.a, c.b), c.pair) << c.a << " / " << c.b;
}

TEST(NameCaseTest, EveryFoldedCodePointFoldsToItself) {
  // Simple case folding is idempotent; a run of the table that went wrong would break that.
  for (char32_t point = 0; point < 0x20000; ++point) {
    if (point >= 0xD800 && point <= 0xDFFF) continue;
    const char32_t folded = FoldedCodePoint(point);
    EXPECT_EQ(FoldedCodePoint(folded), folded) << std::hex << static_cast<unsigned>(point);
  }
  EXPECT_EQ(FoldedCodePoint(U'A'), U'a');
  EXPECT_EQ(FoldedCodePoint(U'a'), U'a');
  EXPECT_EQ(FoldedCodePoint(0x0100), 0x0101);  // a run of every second code point
  EXPECT_EQ(FoldedCodePoint(0x0101), 0x0101);
}

}  // namespace
