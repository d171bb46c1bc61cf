#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/path_style.h"

namespace platform {

// Whether a directory lies where only an administrator may change files, so that a refused access
// there means "run as administrator, or keep the files elsewhere" rather than a fault of one file.
//
// Windows: the directory is, or lies in, one of the folders that Windows keeps for the
// installations of all users: %ProgramFiles%, %ProgramFiles(x86)%, %ProgramW6432% and %SystemRoot%,
// as the process's environment names them. A program declared asInvoker, as this one is, gets no
// file virtualization there: a write without the rights is refused, not redirected.
// POSIX: the directory belongs to root, neither its group nor others may write in it, and the
// process is not root's.
bool OnlyAdministratorsMayChange(const std::string& directory);

// Whether a path is one of the folders or lies in one, letter case ignored as Windows ignores it
// in ASCII; a folder given with or without its trailing separator. Empty folders count as none.
bool LiesInAnyOf(std::string_view path, const std::vector<std::string>& folders, PathStyle style);

}  // namespace platform
