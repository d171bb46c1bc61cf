// The program's texts on their way into the UTF-16 calls of Windows: UTF-8 messages with paths
// of the ANSI code page inside them.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/program_text.h"

namespace {

using platform::win32::TextInCodePage;
using platform::win32::WideFromProgramText;

struct TextCase {
  const char* name;
  std::string text;
  unsigned code_page;
  std::wstring wide;
};

void PrintTo(const TextCase& c, std::ostream* os) {
  *os << c.name;
}

class ProgramTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ProgramTextTest, ReadsUtf8AndTheCodePageEachWhereItStands) {
  EXPECT_EQ(WideFromProgramText(GetParam().text, GetParam().code_page), GetParam().wide);
}

const TextCase kTexts[] = {
    {"Ascii", "E/A-Fehler 32", 1252, L"E/A-Fehler 32"},
    {"Utf8Message", "Ung\xc3\xbcltiger Dateiname", 1252, L"Ung\u00fcltiger Dateiname"},
    {"AnsiPath",
     "C:\\\xdc"
     "bung\\a.dll",
     1252, L"C:\\\u00dcbung\\a.dll"},
    {"MessageWithAnAnsiPath",
     "1 Datei konnte nicht gel\xc3\xb6scht werden: C:\\M\xfcll.dll: Dateizugriff verweigert", 1252,
     L"1 Datei konnte nicht gel\u00f6scht werden: C:\\M\u00fcll.dll: Dateizugriff verweigert"},
    {"FourByteUtf8", "\xf0\x9f\x93\x81", 1252, L"\U0001F4C1"},
    // Sequences that are no UTF-8 are the code page's characters, byte by byte.
    {"CutUtf8AtTheEnd", "a\xc3", 1252, L"a\u00c3"},
    {"OverlongForm", "\xc0\xaf", 1252, L"\u00c0\u00af"},
    {"Surrogate", "\xed\xa0\x80", 1252, L"\u00ed\u00a0\u20ac"},
    // A double-byte character whose second byte is a backslash stays one character.
    {"DoubleBytePath", "C:\\\x95\x5c\\\x83\x41", 932, L"C:\\\u8868\\\u30a2"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProgramTextTest, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// A path alone is read in its code page throughout, also where its bytes would form UTF-8.
TEST(SystemTextTest, ReadsEveryByteInTheCodePage) {
  struct Case {
    const char* name;
    std::string text;
    unsigned code_page;
    std::wstring wide;
  };
  const Case cases[] = {
      {"DoubleBytesThatLookLikeUtf8", "D:\\\xd3\xce\xcf\xb7\\a.dll", 936, L"D:\\\u6e38\u620f\\a.dll"},
      {"AnsiBytesThatLookLikeUtf8", "C:\\\xc3\xa9", 1252, L"C:\\\u00c3\u00a9"},
      {"Empty", "", 1252, L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::win32::WideFromSystemText(c.text, c.code_page), c.wide) << c.name;
  }
  // The same path inside a message is read as UTF-8 where it can be, which is why lists of paths
  // take the way above.
  EXPECT_NE(WideFromProgramText(cases[0].text, 936), cases[0].wide);
}

TEST(TextInCodePageTest, ConvertsAndReplacesWhatTheCodePageLacks) {
  EXPECT_EQ(TextInCodePage(L"Ung\u00fcltig", 437), "Ung\x81ltig");
  EXPECT_EQ(TextInCodePage(L"Ung\u00fcltig", 1252), "Ung\xfcltig");
  EXPECT_EQ(TextInCodePage(L"\u8868", 1252), "?");
  EXPECT_EQ(TextInCodePage(L"", 1252), "");
}

}  // namespace
