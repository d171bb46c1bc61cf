#include "platform/collation.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <optional>

#include "platform/posix/locale_text.h"

namespace platform {

namespace posix {

namespace {

// The thread reads its texts by the given locale while this lives; the process's locale, which a
// toolkit may set for itself, stays untouched.
class LocaleScope {
 public:
  explicit LocaleScope(locale_t locale) : previous_(::uselocale(locale)) {}
  LocaleScope(const LocaleScope&) = delete;
  LocaleScope& operator=(const LocaleScope&) = delete;
  ~LocaleScope() { ::uselocale(previous_); }

 private:
  locale_t previous_;
};

constexpr std::size_t kInvalid = static_cast<std::size_t>(-1);
constexpr std::size_t kIncomplete = static_cast<std::size_t>(-2);

// The text's characters by the current thread's locale, each in lower case when case is ignored,
// or nothing when one of its bytes does not belong to a valid character. A NUL counts as invalid:
// the collation would stop at it.
std::optional<std::wstring> Decode(std::string_view bytes, LetterCase letter_case) {
  std::mbstate_t state{};
  std::wstring text;
  std::size_t at = 0;
  while (at < bytes.size()) {
    wchar_t character = 0;
    const std::size_t length = std::mbrtowc(&character, bytes.data() + at, bytes.size() - at, &state);
    if (length == kInvalid || length == kIncomplete || length == 0) return std::nullopt;
    if (letter_case == LetterCase::kIgnored)
      character = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(character)));
    text.push_back(character);
    at += length;
  }
  return text;
}

int Sign(int value) {
  return (value > 0) - (value < 0);
}

unsigned char FoldedByte(char byte, LetterCase letter_case) {
  const auto value = static_cast<unsigned char>(byte);
  if (letter_case == LetterCase::kIgnored && value >= 'A' && value <= 'Z') return value - 'A' + 'a';
  return value;
}

int CompareBytes(std::string_view a, std::string_view b, LetterCase letter_case) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const int difference = FoldedByte(a[i], letter_case) - FoldedByte(b[i], letter_case);
    if (difference != 0) return Sign(difference);
  }
  return Sign(static_cast<int>(a.size() > b.size()) - static_cast<int>(a.size() < b.size()));
}

}  // namespace

int LocaleText::Compare(std::string_view a, std::string_view b, LetterCase letter_case) const {
  LocaleScope scope(locale_);
  const auto wide_a = Decode(a, letter_case);
  const auto wide_b = Decode(b, letter_case);
  // Valid texts first, so that mixing the collation with the byte order still sorts consistently.
  if (wide_a.has_value() != wide_b.has_value()) return wide_a ? -1 : 1;
  if (!wide_a) return CompareBytes(a, b, letter_case);
  return Sign(std::wcscoll(wide_a->c_str(), wide_b->c_str()));
}

std::string LocaleText::SortKey(std::string_view text, LetterCase letter_case) const {
  LocaleScope scope(locale_);
  const auto wide = Decode(text, letter_case);
  // A first byte puts the keys of valid texts before those of invalid ones, as Compare does; an
  // invalid text's key is its bytes, folded as Compare folds them.
  if (!wide) {
    std::string key(1, '\x01');
    for (const char byte : text) key.push_back(static_cast<char>(FoldedByte(byte, letter_case)));
    return key;
  }
  std::wstring transformed(std::wcsxfrm(nullptr, wide->c_str(), 0) + 1, L'\0');
  transformed.resize(std::wcsxfrm(transformed.data(), wide->c_str(), transformed.size()));
  // wcscmp of the transformed texts orders as wcscoll of the texts; written big-endian, their
  // bytes order alike.
  std::string key(1, '\x00');
  key.reserve(1 + 4 * transformed.size());
  for (const wchar_t c : transformed) {
    const auto value = static_cast<std::uint32_t>(c);
    for (int shift = 24; shift >= 0; shift -= 8) key.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
  return key;
}

std::string LocaleText::LowerCase(std::string_view text) const {
  LocaleScope scope(locale_);
  std::string lower;
  lower.reserve(text.size());
  std::mbstate_t state{};
  std::size_t at = 0;
  while (at < text.size()) {
    wchar_t character = 0;
    const std::size_t length = std::mbrtowc(&character, text.data() + at, text.size() - at, &state);
    if (length == kInvalid || length == kIncomplete || length == 0) {
      // A stray byte is kept; the characters after it are read afresh.
      lower.push_back(static_cast<char>(FoldedByte(text[at], LetterCase::kIgnored)));
      state = std::mbstate_t{};
      ++at;
      continue;
    }
    char encoded[MB_LEN_MAX];
    std::mbstate_t out_state{};
    const std::size_t written = std::wcrtomb(
        encoded, static_cast<wchar_t>(std::towlower(static_cast<wint_t>(character))), &out_state);
    if (written == kInvalid) {
      lower.append(text.substr(at, length));
    } else {
      lower.append(encoded, written);
    }
    at += length;
  }
  return lower;
}

locale_t UserLocale() {
  static const locale_t locale = [] {
    constexpr int kCategories = LC_CTYPE_MASK | LC_COLLATE_MASK;
    if (locale_t user = ::newlocale(kCategories, "", nullptr)) return user;
    if (locale_t fallback = ::newlocale(kCategories, "C", nullptr)) return fallback;
    return LC_GLOBAL_LOCALE;
  }();
  return locale;
}

}  // namespace posix

int CompareText(std::string_view a, std::string_view b, LetterCase letter_case) {
  return posix::LocaleText(posix::UserLocale()).Compare(a, b, letter_case);
}

std::string SortKey(std::string_view text, LetterCase letter_case) {
  return posix::LocaleText(posix::UserLocale()).SortKey(text, letter_case);
}

std::string LowerCaseText(std::string_view text) {
  return posix::LocaleText(posix::UserLocale()).LowerCase(text);
}

}  // namespace platform
