// The reader of Valve's key-value text, held to what the places of games need of it: any bytes are
// read or refused without a crash or an endless descent, and what it reads, written back with
// every string quoted, reads as the same tree.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "platform/key_values.h"

namespace {

// Written from the format's rules, apart from the code under test.
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string Written(const std::vector<platform::KeyValue>& nodes) {
  std::string text;
  for (const auto& node : nodes) {
    text += Quoted(node.key);
    text += node.is_block ? " {\n" + Written(node.children) + "}\n" : " " + Quoted(node.value) + "\n";
  }
  return text;
}

std::size_t Depth(const std::vector<platform::KeyValue>& nodes) {
  std::size_t deepest = 0;
  for (const auto& node : nodes)
    if (node.is_block) deepest = std::max(deepest, 1 + Depth(node.children));
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto nodes = platform::ParseKeyValues(text);
  if (!nodes) return 0;
  fuzz::Require(Depth(*nodes) < platform::kKeyValuesDepthLimit, "no block is deeper than the limit");
  for (const auto& node : *nodes)
    fuzz::Require(node.is_block || node.children.empty(), "a value holds no children");
  const auto again = platform::ParseKeyValues(Written(*nodes));
  fuzz::Require(again.has_value(), "the tree written back reads again");
  fuzz::Require(*again == *nodes, "the tree written back reads as the same tree");
  return 0;
}
