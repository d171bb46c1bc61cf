#include <string>

#include "platform/system_text.h"
#include "store/messages.h"
#include "tests/support/temp_dir.h"

namespace {

// "…" in the characters of the system's messages: three bytes of UTF-8 on Linux, one of the ANSI
// code page on Windows.
const std::string kEllipsis = platform::SystemTextOf("\xE2\x80\xA6");

TEST(ShortenedForMessageTest, KeepsShortTextsAndCutsTheMiddleOfLongOnes) {
  struct Case {
    const char* name;
    std::string text;
    std::string shortened;
  };
  // 260 bytes: the first half of what "…" leaves, "…", the rest (on Linux 128, 3 and 129).
  const std::size_t head_size = (messages::kLongestArgument - kEllipsis.size()) / 2;
  const std::string head(head_size, 'a');
  const std::string tail(messages::kLongestArgument - kEllipsis.size() - head_size, 'z');
  const Case cases[] = {
      {"empty", "", ""},
      {"exactly the limit", std::string(260, 'p'), std::string(260, 'p')},
      {"one past the limit", head + "mmmm" + tail, head + kEllipsis + tail},
      {"megabytes", head + std::string(1 << 20, 'm') + tail, head + kEllipsis + tail},
  };
  for (const auto& c : cases) EXPECT_EQ(messages::ShortenedForMessage(c.text), c.shortened) << c.name;
}

// "ü" is two bytes in UTF-8; wherever the cut falls, no half of one is left standing.
TEST(ShortenedForMessageTest, NeverCutsACharacterApart) {
  std::string umlauts;
  while (umlauts.size() < 1000) umlauts += "\xC3\xBC";
  for (const std::string& text : {umlauts, "x" + umlauts, umlauts + "x"}) {
    const std::string shortened = messages::ShortenedForMessage(text);
    EXPECT_LE(shortened.size(), messages::kLongestArgument);
    const std::size_t at = shortened.find(kEllipsis);
    ASSERT_NE(at, std::string::npos);
    const std::string head = shortened.substr(0, at);
    const std::string tail = shortened.substr(at + kEllipsis.size());
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(head.size() % 2, text[0] == 'x' ? 1u : 0u);
    EXPECT_EQ(tail.size() % 2, text.back() == 'x' ? 1u : 0u);
  }
}

TEST(ShortenedForMessageTest, FormatCutsEveryLongArgument) {
  const std::string path(5000, 'p');
  const std::string text = messages::Format(messages::kDeleteFailedOne, {path, "Dateizugriff verweigert"});
  EXPECT_EQ(text, platform::SystemTextOf("1 Datei konnte nicht gelöscht werden: ") +
                      messages::ShortenedForMessage(path) + ": Dateizugriff verweigert");
}

}  // namespace
