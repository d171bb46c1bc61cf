#pragma once

#include <string>

#include "platform/result.h"

namespace platform {

// The process's current directory, exactly as the system reports it: no trailing separator but
// at a root.
Result<std::string> CurrentDirectory();

// Makes a directory the process's current directory. Fails with the system's code (a missing
// directory 2 or 3, no access 5) and leaves the current directory as it was.
Status ChangeDirectory(const std::string& path);

// The directory value of a text: what the system reports as the current directory once the process
// has changed into it. A relative text, ".", "..", doubled or trailing separators and links all
// come out as the one full path the system itself uses, so that every caller records the same
// path for the same directory. The earlier current directory is restored afterwards. Fails with
// the code of ChangeDirectory, the current directory unchanged.
Result<std::string> ResolveDirectory(const std::string& text);

}  // namespace platform
