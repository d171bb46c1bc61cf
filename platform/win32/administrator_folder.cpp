/*
 * Tells whether a directory lies within a folder named by ProgramFiles, ProgramFiles(x86),
 * ProgramW6432 or SystemRoot.
 */
#include "platform/administrator_folder.h"

#include <windows.h>

namespace platform {

namespace {

std::string EnvironmentValue(const char* name) {
  char value[MAX_PATH * 2] = {};
  const DWORD length = ::GetEnvironmentVariableA(name, value, sizeof value);
  // An unset variable gives 0, and one too long for the buffer gives the size it needs; either
  // yields an empty string.
  if (length == 0 || length >= sizeof value) return {};
  return value;
}

}  // namespace

bool OnlyAdministratorsMayChange(const std::string& directory) {
  const std::vector<std::string> folders = {EnvironmentValue("ProgramFiles"), EnvironmentValue("ProgramFiles(x86)"),
                                            EnvironmentValue("ProgramW6432"), EnvironmentValue("SystemRoot")};
  return LiesInAnyOf(directory, folders, PathStyle::kWindows);
}

}  // namespace platform
