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

}  // namespace platform
