#pragma once

#include <cstdint>
#include <string>

#include "platform/result.h"

namespace platform {

// How a volume treats the letter case of names.
struct VolumeCase {
  bool case_sensitive = true;   // "a" and "A" name two different entries
  bool case_preserving = true;  // a name keeps the case it was created with
};

// The file system flags that Windows reports for a volume (GetVolumeInformationA) and that tell
// its case rules, numbered as Windows numbers them.
namespace volume_flags {
inline constexpr std::uint32_t kCaseSensitiveSearch = 0x1;  // FILE_CASE_SENSITIVE_SEARCH
inline constexpr std::uint32_t kCasePreservedNames = 0x2;   // FILE_CASE_PRESERVED_NAMES
}  // namespace volume_flags

// The case rules those flags give. A case-sensitive volume keeps the case of its names whether or
// not it says so: two names that differ in case only could not be told apart otherwise.
VolumeCase VolumeCaseOfFlags(std::uint32_t flags);

// The case rules of the volume that holds a directory. Fails with the system's code when the
// directory cannot be reached.
//
// On Windows: the flags FILE_CASE_SENSITIVE_SEARCH and FILE_CASE_PRESERVED_NAMES of the volume's
// root. On POSIX systems: file systems that fold case (FAT, exFAT, and directories that carry
// the case-folding flag of ext4, f2fs or tmpfs) are case-insensitive and case-preserving; every
// other one is case-sensitive and case-preserving.
Result<VolumeCase> VolumeCaseOf(const std::string& directory);

}  // namespace platform
