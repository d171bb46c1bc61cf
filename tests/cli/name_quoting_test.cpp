// The listings' quoting of names on a terminal: a name that could split a line or drive the
// terminal comes out in one line of printable characters, and every other name as it is.
#include "cli/name_quoting.h"

#include <gtest/gtest.h>

#include <string>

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

// The dry run's fields: a byte that would split the line or drive the terminal is written as \xHH,
// and nothing else changes, a Windows path's backslashes included.
TEST(NameQuotingTest, FieldsEscapeTheirControlBytesOnly) {
  struct Case {
    std::string text;
    std::string field;
  };
  const Case cases[] = {
      {"C:\\FA\\a \"b\".dll", "C:\\FA\\a \"b\".dll"},
      {"/fa/a\tb\nc\r", "/fa/a\\x09b\\x0Ac\\x0D"},
      {"/fa/\x1B[31m\x7F", "/fa/\\x1B[31m\\x7F"},
      {"/fa/gr\xC3\xBC\xC2\x9B", "/fa/gr\xC3\xBC\xC2\x9B"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapedControlBytes(c.text), c.field) << c.text;
}

}  // namespace
