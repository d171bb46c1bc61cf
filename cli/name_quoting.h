#pragma once

#include <string>
#include <string_view>
#include <vector>

// How the command line shows a name on a terminal (the listings list, installed and backups, and
// every message), where a line feed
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

// A field of a line of the dry runs, which a tab or a line feed would split: each backslash
// doubled, each control character (as QuotedName counts them) written as \x and two upper-case
// hexadecimal digits for each of its bytes, every other byte as it is. Two different texts never
// give the same field.
std::string EscapedField(std::string_view text);

// A message for a terminal: each of `names` that it holds and that QuotedName quotes, in the form
// QuotedName gives it, and every other control character but the line feeds that part its lines
// escaped as QuotedName escapes it, so that nothing in it drives the terminal.
std::string MessageText(std::string_view message, const std::vector<std::string>& names);
