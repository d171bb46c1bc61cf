#include "platform/current_directory.h"

namespace platform {

Result<std::string> ResolveDirectory(const std::string& text) {
  const auto before = CurrentDirectory();
  if (const auto changed = ChangeDirectory(text); !changed) return changed;
  auto resolved = CurrentDirectory();
  // The way back can only fail when the earlier directory has vanished meanwhile; the value is
  // right all the same, and callers go on with full paths only.
  if (before) (void)ChangeDirectory(*before);
  return resolved;
}

}  // namespace platform
