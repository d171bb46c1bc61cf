#pragma once

#include <locale.h>

#include <string>
#include <string_view>

#include "platform/collation.h"

namespace platform::posix {

// Texts as one C library locale reads them: decoded by its character set, lower-cased by its
// case mappings and ordered by its collation. The public functions use the user's locale; the
// tests also use named ones.
class LocaleText {
 public:
  explicit LocaleText(locale_t locale) : locale_(locale) {}

  int Compare(std::string_view a, std::string_view b, LetterCase letter_case) const;
  std::string LowerCase(std::string_view text) const;
  std::string SortKey(std::string_view text, LetterCase letter_case) const;

 private:
  locale_t locale_;  // not owned
};

// The locale of the user's environment, as setlocale(LC_ALL, "") would choose it, without
// changing the locale of the process; the "C" locale when the environment names none that exists.
locale_t UserLocale();

}  // namespace platform::posix
