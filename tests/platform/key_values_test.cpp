// Valve's text key-value format as Steam writes its records, and the texts that are not of it.
#include "platform/key_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::KeyValue;
using platform::ParseKeyValues;

// Builds a leaf node with no children and is_block false, filling the fields in the order key,
// value, children, is_block.
KeyValue Value(std::string key, std::string value) {
  return {std::move(key), std::move(value), {}, false};
}
// Builds a block node with an empty value, so an expected tree tells an empty block such as
// Block("sub", {}) from an empty pair such as Value("", "").
KeyValue Block(std::string key, std::vector<KeyValue> children) {
  return {std::move(key), {}, std::move(children), true};
}

TEST(ParseKeyValuesTest, ReadsTheFormsSteamWrites) {
  // Each case pairs a text with the full list of top-level nodes it must parse to; one text may
  // hold several top-level pairs, as the escapes case yields three.
  const struct {
    const char* what;
    std::string text;
    std::vector<KeyValue> nodes;
  } cases[] = {
      {"a library list of today, with tabs and CR LF",
       "\"libraryfolders\"\r\n{\r\n\t\"0\"\r\n\t{\r\n\t\t\"path\"\t\t\"/home/anna/.local/share/Steam\"\r\n"
       "\t\t\"apps\"\r\n\t\t{\r\n\t\t\t\"228980\"\t\t\"1\"\r\n\t\t}\r\n\t}\r\n}\r\n",
       {Block("libraryfolders",
              {Block("0", {Value("path", "/home/anna/.local/share/Steam"), Block("apps", {Value("228980", "1")})})})}},
      {"escapes of a Windows path; an unknown escape stays as written",
       R"("path" "D:\\Steam Library\\x" "q" "say \"hi\"\tand\nbye" "odd" "a\qb")",
       {Value("path", "D:\\Steam Library\\x"), Value("q", "say \"hi\"\tand\nbye"), Value("odd", "a\\qb")}},
      {"bare words, comments and conditions",
       "// written by hand\nAppState { name Half_Moon // the game\n \"installdir\" \"Half Moon\" [$WIN32]\n"
       "\"sub\" { } [$LINUX] }",
       {Block("AppState", {Value("name", "Half_Moon"), Value("installdir", "Half Moon"), Block("sub", {})})}},
      {"an empty text", "", {}},
      {"an empty key and value", "\"\" \"\"", {Value("", "")}},
      {"braces end a bare word", "a{b c}", {Block("a", {Value("b", "c")})}},
  };
  // ASSERT ends the test at the first text that is refused, before the empty optional would be
  // dereferenced; the trees are compared whole through KeyValue's equality.
  for (const auto& c : cases) {
    const auto nodes = ParseKeyValues(c.text);
    ASSERT_TRUE(nodes.has_value()) << c.what;
    EXPECT_EQ(*nodes, c.nodes) << c.what;
  }
}

TEST(ParseKeyValuesTest, RefusesWhatIsNotOfTheFormat) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"a key without its value", "\"libraryfolders\""},
      {"an unclosed block", "\"libraryfolders\" { \"0\" { \"path\" \"/x\" }"},
      {"an unclosed quote", "\"path\" \"/home/anna"},
      {"a quote closed by an escape", "\"path\" \"C:\\\""},
      {"a closing brace without its block", "\"a\" \"b\" }"},
      {"a block where a key stands", "{ \"a\" \"b\" }"},
      {"a condition where a key stands", "[$WIN32] \"a\" \"b\""},
      {"an unclosed condition", "\"a\" \"b\" [$WIN32"},
      {"a truncated file", "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"pa"},
  };
  // A refused text yields no value at all, so no partial tree of the part read before the fault
  // reaches a caller.
  for (const auto& c : cases) EXPECT_FALSE(ParseKeyValues(c.text).has_value()) << c.what;
}

// Nesting is bounded, so that a hostile file cannot exhaust the stack.
TEST(ParseKeyValuesTest, TakesBlocksUpToTheDepthLimitAndNoDeeper) {
  // Wraps one pair in depth nested blocks; nested(2) gives "k {k {a b}}".
  const auto nested = [](std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += "k {";
    text += "a b";
    for (std::size_t i = 0; i < depth; ++i) text += "}";
    return text;
  };
  // One block fewer than the limit parses and exactly the limit is refused, pinning the boundary;
  // a text of 100000 blocks is refused as well.
  EXPECT_TRUE(ParseKeyValues(nested(platform::kKeyValuesDepthLimit - 1)).has_value());
  EXPECT_FALSE(ParseKeyValues(nested(platform::kKeyValuesDepthLimit)).has_value());
  EXPECT_FALSE(ParseKeyValues(nested(100000)).has_value());
}

TEST(KeyValueTest, FindsChildrenWithoutRegardToCaseAndValuesOnlyWhereTheyAre) {
  // "Name" and "NAME" differ only in case, so both match a lookup of "name"; Child returns the
  // block, which comes first, while ValueOf passes over it to the pair that holds a value.
  const auto nodes = ParseKeyValues("AppState { \"Name\" { } \"NAME\" \"Half Moon\" \"appid\" \"70\" }");
  ASSERT_TRUE(nodes.has_value());
  const KeyValue& state = nodes->front();
  ASSERT_NE(state.Child("name"), nullptr);
  EXPECT_TRUE(state.Child("name")->is_block);
  EXPECT_EQ(state.ValueOf("name"), "Half Moon") << "the block of that key holds no value";
  EXPECT_EQ(state.ValueOf("AppID"), "70");
  // A key that is absent gives an empty string from ValueOf and nullptr from Child.
  EXPECT_EQ(state.ValueOf("installdir"), "");
  EXPECT_EQ(state.Child("installdir"), nullptr);
}

}  // namespace
