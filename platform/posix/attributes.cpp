/*
 * Maps what stat found for a directory entry to the Windows attribute flags that listings report.
 */
#include "platform/posix/attributes.h"

#include "platform/attributes.h"

namespace platform::posix {

bool IsReadOnlyMode(unsigned mode) {
  return (mode & S_IWUSR) == 0;
}

unsigned AttributesFromStat(std::string_view name, const struct stat* info) {
  unsigned flags = 0;
  if (!name.empty() && name[0] == '.') flags |= attributes::kHidden;
  if (info == nullptr) return flags | attributes::kSystem;
  if (S_ISDIR(info->st_mode)) {
    flags |= attributes::kDirectory;
  } else if (!S_ISREG(info->st_mode)) {
    flags |= attributes::kSystem;
  } else if (IsReadOnlyMode(info->st_mode)) {
    flags |= attributes::kReadOnly;
  }
  // kNormal stands alone, only when no other flag applies: a writable regular file whose name has
  // no leading ".".
  return flags == 0 ? attributes::kNormal : flags;
}

}  // namespace platform::posix
