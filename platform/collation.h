#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class LetterCase { kSignificant, kIgnored };

// Compares two texts by the collation of the user's locale: negative when `a` sorts first, zero
// when the two sort alike, positive when `b` sorts first. Over any set of texts the comparison is
// a consistent order, so that it can sort.
//
// On Windows: CompareStringA with LOCALE_USER_DEFAULT, and NORM_IGNORECASE when case is ignored.
// On POSIX systems: the C library's collation of the user's locale (LC_COLLATE, LC_CTYPE from the
// environment) on the texts decoded by the locale's character set, each character turned into
// lower case first when case is ignored. A text that is not valid in that character set sorts
// after every valid one; two such texts compare byte by byte, ASCII letters folded when case is
// ignored.
int CompareText(std::string_view a, std::string_view b, LetterCase letter_case);

// A key for sorting many texts: two keys compared byte by byte order as CompareText orders their
// texts (equal keys for texts that compare equal), so that a sort compares each text's key
// instead of collating the texts again for every comparison.
//
// On Windows: LCMapStringA with LCMAP_SORTKEY, NORM_IGNORECASE when case is ignored. On POSIX
// systems: the locale's wcsxfrm of the decoded (and lower-cased) text.
std::string SortKey(std::string_view text, LetterCase letter_case);

// The text in lower case by the rules of the user's locale. On POSIX systems a byte that does not
// belong to a valid character stays as it is, an ASCII letter lower-cased.
std::string LowerCaseText(std::string_view text);

}  // namespace platform
