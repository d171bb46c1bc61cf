#pragma once

#include <string>
#include <string_view>

namespace platform {

// A message of the program as the console reads it. A message is in the characters of the system's
// paths throughout (its German texts converted by platform::SystemTextOf where it was made).
//
// On Windows that is the ANSI code page, and the console reads its own code page (the OEM code
// page when the program has no console, as for output into a file or a pipe): the text is
// converted into it, a character that it lacks becoming the nearest one it has, or "?". On POSIX
// systems the text is unchanged.
std::string ConsoleText(std::string_view text);

// The same for a text of the system's code page alone, such as a list of paths.
std::string ConsoleTextOfSystemText(std::string_view text);

}  // namespace platform
