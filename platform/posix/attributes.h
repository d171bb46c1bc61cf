#pragma once

#include <sys/stat.h>

#include <string_view>

#include "platform/file_system.h"

namespace platform::posix {

// The Windows attribute flags of a directory entry: `name` is its own name, `info` what stat found
// after following links, or nullptr for a link that leads nowhere. Hidden is a name that begins
// with "."; system is every entry that is neither a regular file nor a directory; read-only is a
// file without its owner's write bit.
unsigned AttributesFromStat(std::string_view name, const struct stat* info);

// True when the owner may not write the file: the Windows read-only attribute. It is checked by
// hand so that the rule also holds for root, who may write anything.
bool IsReadOnlyMode(unsigned mode);

// What StatusOf tells of an entry that lstat (or fstat, for an open file) found.
FileStatus StatusFromStat(const struct stat& info);

}  // namespace platform::posix
