#include "platform/collation.h"

#include <windows.h>

#include <algorithm>
#include <climits>

namespace platform {

namespace {

int CountOf(std::string_view text) {
  return static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
}

int CompareBytes(std::string_view a, std::string_view b) {
  const int order = a.compare(b);
  return (order > 0) - (order < 0);
}

}  // namespace

int CompareText(std::string_view a, std::string_view b, LetterCase letter_case) {
  const DWORD flags = letter_case == LetterCase::kIgnored ? NORM_IGNORECASE : 0;
  switch (::CompareStringA(LOCALE_USER_DEFAULT, flags, a.data(), CountOf(a), b.data(), CountOf(b))) {
    case CSTR_LESS_THAN:
      return -1;
    case CSTR_EQUAL:
      return 0;
    case CSTR_GREATER_THAN:
      return 1;
    default:
      // The call fails only on arguments it cannot take; an order of some kind still sorts.
      return CompareBytes(a, b);
  }
}

std::string SortKey(std::string_view text, LetterCase letter_case) {
  const DWORD flags = LCMAP_SORTKEY | (letter_case == LetterCase::kIgnored ? NORM_IGNORECASE : 0);
  if (text.empty()) return {};
  const int size = ::LCMapStringA(LOCALE_USER_DEFAULT, flags, text.data(), CountOf(text), nullptr, 0);
  // The call fails only on arguments it cannot take; the bytes then stand for themselves, behind
  // every real key.
  if (size <= 0) return "\xff" + std::string(text);
  std::string key(static_cast<std::size_t>(size), '\0');
  ::LCMapStringA(LOCALE_USER_DEFAULT, flags, text.data(), CountOf(text), key.data(), size);
  // The key ends in a NUL of its own.
  if (!key.empty() && key.back() == '\0') key.pop_back();
  return key;
}

std::string LowerCaseText(std::string_view text) {
  std::string lower(text);
  // CharLowerBuffA counts in DWORDs; a text of more than 4 GB is no name of a directory.
  if (!lower.empty()) ::CharLowerBuffA(lower.data(), static_cast<DWORD>(lower.size()));
  return lower;
}

}  // namespace platform
