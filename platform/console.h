#pragma once

#include <string>
#include <string_view>

namespace platform {

// A text of the program as the console reads it. The program's own texts are UTF-8, and the paths
// and names in them are bytes of the system's code page as the system gave them.
//
// On Windows the console reads neither, but its own code page (the OEM code page when the program
// has no console, as for output into a file or a pipe): the text is converted into it, a character
// that it lacks becoming the nearest one it has, or "?". On POSIX systems the text is unchanged.
std::string ConsoleText(std::string_view text);

// The same for a text of the system's code page alone, such as a list of paths: on Windows no part
// of it is read as UTF-8 (a double-byte path could otherwise read as other characters).
std::string ConsoleTextOfSystemText(std::string_view text);

}  // namespace platform
