/*
 * Escapes names and messages so that no control character reaches a terminal raw or splits a
 * tab-separated field. ControlLength is the one test of what a control is: a C0 byte or DEL (one
 * byte), or a UTF-8 C1 character (two bytes). EscapedField, NeedsQuoting, QuotedName and
 * MessageText all walk their text through it, so they always agree. MessageText first swaps the
 * given names for their quoted forms, then escapes whatever controls remain.
 */
#include "cli/name_quoting.h"

#include <algorithm>

namespace {

bool IsControlByte(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

// The length of the control character that begins at `at`, 0 when none does.
std::size_t ControlLength(std::string_view name, std::size_t at) {
  const auto c = static_cast<unsigned char>(name[at]);
  if (IsControlByte(c)) return 1;
  // A C1 control is 0xC2 followed by 0x80 to 0x9F; a lone 0xC2 as the last byte is not one and is
  // passed on as it is.
  if (c == 0xC2 && at + 1 < name.size()) {
    const auto next = static_cast<unsigned char>(name[at + 1]);
    if (next >= 0x80 && next <= 0x9F) return 2;
  }
  return 0;
}

void AppendHexByte(std::string& text, unsigned char c) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  text += "\\x";
  // High nibble first: 0x1B gives "\x1B", 0x7F gives "\x7F".
  text += kDigits[c >> 4];
  text += kDigits[c & 0x0F];
}

// A control character as QuotedName writes it: \t, \n, \r, or \xHH for each byte.
void AppendEscapedControl(std::string& text, std::string_view control) {
  if (control == "\t") {
    text += "\\t";
  } else if (control == "\n") {
    text += "\\n";
  } else if (control == "\r") {
    text += "\\r";
  } else {
    for (const char c : control) AppendHexByte(text, static_cast<unsigned char>(c));
  }
}

}  // namespace

std::string EscapedField(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (const std::size_t length = ControlLength(text, at); length != 0) {
      // Every control, a tab too, becomes hex here: "a<TAB>b" gives "a\x09b". Because real
      // backslashes are doubled below, a literal "\x09" in the text becomes "\\x09", so the two
      // can never be confused.
      for (std::size_t i = 0; i < length; ++i) AppendHexByte(escaped, static_cast<unsigned char>(text[at + i]));
      at += length;
      continue;
    }
    if (text[at] == '\\') escaped += '\\';
    escaped += text[at++];
  }
  return escaped;
}

bool NeedsQuoting(std::string_view name) {
  // A name starting with a double quote is quoted too, so a shown name that starts with a quote is
  // always a quoted one: `"a` is shown as `"\"a"`.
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
    if (const std::size_t length = ControlLength(name, at); length != 0) {
      AppendEscapedControl(text, name.substr(at, length));
      at += length;
      continue;
    }
    const char c = name[at++];
    // Inside the quotes, backslash and double quote are escaped so that the closing quote stays
    // unambiguous.
    if (c == '\\' || c == '"') text += '\\';
    text += c;
  }
  return text + "\"";
}

std::string MessageText(std::string_view message, const std::vector<std::string>& names) {
  std::string text(message);
  // The longest first, so that a name is never quoted inside a longer one that holds it.
  std::vector<const std::string*> quoted;
  for (const auto& name : names) {
    if (!name.empty() && NeedsQuoting(name)) quoted.push_back(&name);
  }
  std::sort(quoted.begin(), quoted.end(), [](const auto* a, const auto* b) { return a->size() > b->size(); });
  for (const std::string* name : quoted) {
    const std::string shown = QuotedName(*name);
    // The search resumes after the inserted quoted form, which may hold the name again: `"a` turns
    // into `"\"a"`, which itself contains `"a`, and searching from just past the old match would
    // quote it again.
    for (std::size_t at = text.find(*name); at != std::string::npos; at = text.find(*name, at + shown.size()))
      text.replace(at, name->size(), shown);
  }
  // What is left: names the message holds cut short, or that no one named.
  std::string escaped;
  escaped.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    // Line feeds are left as they are because they separate the message's lines. Other controls,
    // from names cut short or not in the list, get QuotedName's escapes but no quotes.
    const std::size_t length = text[at] == '\n' ? 0 : ControlLength(text, at);
    if (length == 0) {
      escaped += text[at++];
      continue;
    }
    AppendEscapedControl(escaped, std::string_view(text).substr(at, length));
    at += length;
  }
  return escaped;
}
