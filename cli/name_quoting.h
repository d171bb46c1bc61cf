#pragma once

#include <string>
#include <string_view>

// How the listing commands (list, installed, backups) show a name on a terminal, where a line feed
// in a name would split it and an escape sequence would drive the terminal.
//
// A name that holds no control character, and does not begin with a double quote, is shown as it
// is. Any other is shown in double quotes, with a backslash before each backslash and double quote
// of the name, a tab, line feed and carriage return as \t, \n and \r, and every other control
// character as \x and two upper-case hexadecimal digits for each of its bytes. Control characters
// are the bytes 0 to 31 and 127, and the characters U+0080 to U+009F in UTF-8 (the bytes C2 80 to
// C2 9F, shown as \xC2\x80 to \xC2\x9F), which a terminal reading UTF-8 obeys as well.
std::string QuotedName(std::string_view name);

// Whether QuotedName quotes the name.
bool NeedsQuoting(std::string_view name);

// A text with each of the bytes 0 to 31 and 127 written as \x and two upper-case hexadecimal
// digits, and every other byte as it is: for a field of a line that a tab or a line feed would
// split.
std::string EscapedControlBytes(std::string_view text);
