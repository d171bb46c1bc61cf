// The listings' quoting of names on a terminal: a name that could split a line or drive the
// terminal comes out in one line of printable characters, and every other name as it is.
#include "cli/name_quoting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(NameQuotingTest, QuotesExactlyTheNamesThatHoldControlCharacters) {
  struct Case {
    std::string name;
    std::string shown;
  };
  const Case cases[] = {
      {"", ""},
      {"C:\\FA\\a.dll", "C:\\FA\\a.dll"},
      {"/fa/with \"quotes\" and \\", "/fa/with \"quotes\" and \\"},
      {"/fa/gr\xC3\xBC\xC3\x9F", "/fa/gr\xC3\xBC\xC3\x9F"},  // "grüß": letters, not controls
      {"/fa/a\nb", "\"/fa/a\\nb\""},
      {"/fa/tab\there\r", "\"/fa/tab\\there\\r\""},
      {"/fa/\x1B[31mred", "\"/fa/\\x1B[31mred\""},
      {std::string("/fa/nul\0end", 11), "\"/fa/nul\\x00end\""},
      {"/fa/del\x7F", "\"/fa/del\\x7F\""},
      // U+009B, the terminal's one-byte CSI, in UTF-8.
      {"/fa/\xC2\x9B"
       "2J",
       "\"/fa/\\xC2\\x9B2J\""},
      {"/fa/\xC2\xA0nbsp", "/fa/\xC2\xA0nbsp"},
      // Once quoted, the name's own quotes and backslashes are escaped, so that the line reads back.
      {"C:\\FA\\\"x\x01", "\"C:\\\\FA\\\\\\\"x\\x01\""},
      // A name that begins with a quote is quoted, so that a quoted line is never a name as it is.
      {"\"quoted\"", "\"\\\"quoted\\\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(QuotedName(c.name), c.shown) << c.name;
}

// The dry runs' fields: a character that would split the line or drive the terminal is written
// as \xHH, and a backslash is doubled, so that no two names give one field.
TEST(NameQuotingTest, FieldsEscapeControlsAndBackslashes) {
  struct Case {
    std::string text;
    std::string field;
  };
  const Case cases[] = {
      {"C:\\FA\\a \"b\".dll", "C:\\\\FA\\\\a \"b\".dll"},
      {"/fa/a\tb\nc\r", "/fa/a\\x09b\\x0Ac\\x0D"},
      {"/fa/\x1B[31m\x7F", "/fa/\\x1B[31m\\x7F"},
      // U+009B in UTF-8, a control too; a letter's bytes stay.
      {"/fa/gr\xC3\xBC\xC2\x9B", "/fa/gr\xC3\xBC\\xC2\\x9B"},
      // Once apart, now apart: the escape's own text and the byte it stands for.
      {"/fa/\\x1B", "/fa/\\\\x1B"},
      {"/fa/\x1B", "/fa/\\x1B"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapedField(c.text), c.field) << c.text;
}

// A message shows the names it holds as the listings show them on a terminal, and whatever
// control character is left is escaped, the line feeds between its lines excepted.
TEST(NameQuotingTest, MessagesQuoteTheirNamesAndLeaveNoControlRaw) {
  const std::string red = "/fa/\x1B[31mred.dll";
  const std::string lines = "/fa/a\nb";
  struct Case {
    std::string message;
    std::vector<std::string> names;
    std::string shown;
  };
  const Case cases[] = {
      {"1 Datei: " + red + ": Dateizugriff verweigert.", {red},
       "1 Datei: \"/fa/\\x1B[31mred.dll\": Dateizugriff verweigert."},
      {"first\n" + lines + "\nlast", {lines}, "first\n\"/fa/a\\nb\"\nlast"},
      // A name cut short in the message, or one no one named: escaped where it stands.
      {"cut " + red.substr(0, 7) + "\t…", {red}, "cut /fa/\\x1B[3\\t…"},
      {"plain /fa/a.dll", {"/fa/a.dll"}, "plain /fa/a.dll"},
      // The longer of two names that hold one another is quoted whole.
      {"x " + red + "2 y", {red, red + "2"}, "x \"/fa/\\x1B[31mred.dll2\" y"},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageText(c.message, c.names), c.shown) << c.message;
}

}  // namespace
