/*
 * Parses Valve's text key-value format into a tree of KeyValue nodes and looks up children by key.
 * TTokens cuts the text into tokens on demand, skipping blanks and // comments. TParser reads a
 * key, then either a value or a braced block, recursing once per block with its depth, and turns
 * any token out of place into a failure of the whole parse. ParseKeyValues starts the parser at
 * depth 0, and Child and ValueOf search a node's children.
 */
#include "platform/key_values.h"

#include <algorithm>

namespace platform {

namespace {

// Only A to Z are folded, so any other byte, including every byte of a UTF-8 letter, must match
// exactly.
bool SameKey(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The tokens of the text, read one at a time: strings, braces and conditions; blanks and comments
// between them skipped.
class TTokens {
 public:
  enum class Kind { kString, kOpen, kClose, kCondition, kEnd, kBroken };
  struct Token {
    Kind kind;
    std::string text;
  };

  explicit TTokens(std::string_view text) : text_(text) {}

  Token Next() {
    SkipBlanksAndComments();
    if (at_ >= text_.size()) return {Kind::kEnd, {}};
    const char c = text_[at_];
    if (c == '{' || c == '}') {
      ++at_;
      return {c == '{' ? Kind::kOpen : Kind::kClose, {}};
    }
    if (c == '"') return Quoted();
    if (c == '[') return Condition();
    return Bare();
  }

  Token Peek() {
    const std::size_t saved = at_;
    Token token = Next();
    at_ = saved;
    return token;
  }

 private:
  static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

  void SkipBlanksAndComments() {
    for (;;) {
      while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
      // A single "/" is no comment; it begins a bare word.
      if (text_.substr(at_, 2) != "//") return;
      const std::size_t end = text_.find('\n', at_);
      at_ = end == std::string_view::npos ? text_.size() : end + 1;
    }
  }

  Token Quoted() {
    std::string text;
    for (++at_; at_ < text_.size(); ++at_) {
      const char c = text_[at_];
      if (c == '"') {
        ++at_;
        return {Kind::kString, std::move(text)};
      }
      // Only the four escapes are translated; any other backslash is kept, and the character after
      // it is read as usual, so "a\qb" gives a\qb.
      if (c == '\\' && at_ + 1 < text_.size()) {
        const char next = text_[at_ + 1];
        const char* escaped = next == '\\' ? "\\" : next == '"' ? "\"" : next == 'n' ? "\n" : next == 't' ? "\t" : nullptr;
        if (escaped != nullptr) {
          text += escaped;
          ++at_;
          continue;
        }
      }
      text += c;
    }
    // Reached when the text ends before the closing quote.
    return {Kind::kBroken, {}};
  }

  Token Condition() {
    const std::size_t end = text_.find(']', at_);
    if (end == std::string_view::npos) return {Kind::kBroken, {}};
    // The condition keeps its brackets, as "[$WIN32]".
    Token token{Kind::kCondition, std::string(text_.substr(at_, end + 1 - at_))};
    at_ = end + 1;
    return token;
  }

  // Next never sends a blank, brace, quote or "[" here, so a bare word is at least one byte; a "["
  // or "//" inside it stays part of the word.
  Token Bare() {
    const std::size_t begin = at_;
    while (at_ < text_.size() && !IsBlank(text_[at_]) && text_[at_] != '{' && text_[at_] != '}' &&
           text_[at_] != '"')
      ++at_;
    return {Kind::kString, std::string(text_.substr(begin, at_ - begin))};
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

class TParser {
 public:
  explicit TParser(std::string_view text) : tokens_(text) {}

  // The nodes up to the end of the text (depth 0) or up to the "}" of the block.
  std::optional<std::vector<KeyValue>> Nodes(std::size_t depth) {
    std::vector<KeyValue> nodes;
    for (;;) {
      TTokens::Token key = tokens_.Next();
      if (key.kind == TTokens::Kind::kEnd) {
        // The text ended inside a block that was never closed.
        if (depth != 0) return std::nullopt;
        return nodes;
      }
      if (key.kind == TTokens::Kind::kClose) {
        if (depth == 0) return std::nullopt;
        return nodes;
      }
      if (key.kind != TTokens::Kind::kString) return std::nullopt;
      TTokens::Token after = tokens_.Next();
      KeyValue node{std::move(key.text), {}, {}, false};
      if (after.kind == TTokens::Kind::kString) {
        node.value = std::move(after.text);
      } else if (after.kind == TTokens::Kind::kOpen) {
        // The top level is depth 0, so at most 31 blocks may nest; a 32nd fails the whole parse.
        if (depth + 1 >= kKeyValuesDepthLimit) return std::nullopt;
        auto children = Nodes(depth + 1);
        if (!children) return std::nullopt;
        node.children = std::move(*children);
        node.is_block = true;
      } else {
        return std::nullopt;
      }
      // Peek restores the position, so a token that is no condition is read again as the next key.
      if (tokens_.Peek().kind == TTokens::Kind::kCondition) tokens_.Next();
      nodes.push_back(std::move(node));
    }
  }

 private:
  TTokens tokens_;
};

}  // namespace

// The pointer is into this node's children and lasts only while they are not changed.
const KeyValue* KeyValue::Child(std::string_view name) const {
  const auto found = std::find_if(children.begin(), children.end(),
                                  [&](const KeyValue& child) { return SameKey(child.key, name); });
  return found == children.end() ? nullptr : &*found;
}

// Blocks of the same key are passed over, so a later child holding a value is still found.
std::string KeyValue::ValueOf(std::string_view name) const {
  for (const auto& child : children)
    if (!child.is_block && SameKey(child.key, name)) return child.value;
  return {};
}

std::optional<std::vector<KeyValue>> ParseKeyValues(std::string_view text) {
  return TParser(text).Nodes(0);
}

}  // namespace platform
