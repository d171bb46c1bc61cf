#include "cli/name_quoting.h"

namespace {

bool IsControlByte(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

// The length of the control character that begins at `at`, 0 when none does.
std::size_t ControlLength(std::string_view name, std::size_t at) {
  const auto c = static_cast<unsigned char>(name[at]);
  if (IsControlByte(c)) return 1;
  if (c == 0xC2 && at + 1 < name.size()) {
    const auto next = static_cast<unsigned char>(name[at + 1]);
    if (next >= 0x80 && next <= 0x9F) return 2;
  }
  return 0;
}

void AppendHexByte(std::string& text, unsigned char c) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  text += "\\x";
  text += kDigits[c >> 4];
  text += kDigits[c & 0x0F];
}

}  // namespace

std::string EscapedControlBytes(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    if (IsControlByte(static_cast<unsigned char>(c))) {
      AppendHexByte(escaped, static_cast<unsigned char>(c));
    } else {
      escaped += c;
    }
  }
  return escaped;
}

bool NeedsQuoting(std::string_view name) {
  if (!name.empty() && name.front() == '"') return true;
  for (std::size_t at = 0; at < name.size(); ++at) {
    if (ControlLength(name, at) != 0) return true;
  }
  return false;
}

std::string QuotedName(std::string_view name) {
  if (!NeedsQuoting(name)) return std::string(name);
  std::string text = "\"";
  for (std::size_t at = 0; at < name.size();) {
    const char c = name[at];
    if (const std::size_t length = ControlLength(name, at); length != 0) {
      if (c == '\t')
        text += "\\t";
      else if (c == '\n')
        text += "\\n";
      else if (c == '\r')
        text += "\\r";
      else
        for (std::size_t i = 0; i < length; ++i)
          AppendHexByte(text, static_cast<unsigned char>(name[at + i]));
      at += length;
      continue;
    }
    if (c == '\\' || c == '"') text += '\\';
    text += c;
    ++at;
  }
  return text + "\"";
}
