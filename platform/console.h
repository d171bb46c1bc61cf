#pragma once

#include <string_view>

namespace platform {

enum class StandardStream { kOutput, kError };

// Writes a text of the program (in the characters of the system's paths: its German texts
// converted by platform::SystemTextOf where they were made) to a console in the console's own
// characters, and answers false, writing nothing, where the stream is no console.
//
// The caller then writes the bytes as they are into the file or pipe: the names as the system
// names them, byte for byte as the manifest records them, so that a script meets the right file.
// On Windows those are bytes of the ANSI code page, which a console does not read; the console
// gets the text through its wide interface instead, each character as it is. On POSIX systems a
// terminal reads the same bytes, and there is never anything to do here.
bool WriteToConsole(StandardStream stream, std::string_view text);

}  // namespace platform
