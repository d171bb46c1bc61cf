#pragma once

#include <string>
#include <string_view>

namespace platform {

// One of the program's own texts (written in UTF-8 in the source) in the characters the system's
// paths are written in, so that a message holding both is in one encoding throughout.
//
// On Windows that is the ANSI code page: a character it lacks is written as Windows writes it for
// that code page (its nearest character, such as "u" for "ü" on code page 932, or "?"). On POSIX
// systems names are bytes and terminals read UTF-8: the text is unchanged.
std::string SystemTextOf(std::string_view utf8);

}  // namespace platform
