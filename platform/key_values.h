#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One node of Valve's text key-value format, as Steam writes its libraryfolders.vdf and the
// appmanifest_<appid>.acf of each game:
//
//     "libraryfolders"
//     {
//         "0" { "path" "/home/anna/.local/share/Steam" }
//     }
//
// A key is followed either by its value, a string, or by a block of further nodes in braces.
// Keys and values are quoted ("...", with \\, \", \n and \t as escapes) or bare words; // begins
// a comment to the end of the line; a condition such as [$WIN32] behind a value or a block is
// read and ignored.
struct KeyValue {
  std::string key;
  std::string value;               // empty for a block
  std::vector<KeyValue> children;  // the nodes of a block
  bool is_block = false;

  // The first child of that key, compared without regard to ASCII case as Steam compares them;
  // none when there is none.
  const KeyValue* Child(std::string_view name) const;
  // The value of the first child of that key that holds a value; empty when there is none.
  std::string ValueOf(std::string_view name) const;

  friend bool operator==(const KeyValue&, const KeyValue&) = default;
};

// Blocks deeper than this are taken for a malformed file rather than followed.
inline constexpr std::size_t kKeyValuesDepthLimit = 32;

// The nodes of a whole file. None when the text is not of the format: a key without its value, an
// unclosed quote or block, a "}" without its "{", or blocks nested deeper than the limit.
std::optional<std::vector<KeyValue>> ParseKeyValues(std::string_view text);

}  // namespace platform
