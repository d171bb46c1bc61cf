#pragma once

#include <string>

#include "platform/result.h"

namespace platform {

// How a volume treats the letter case of names.
struct VolumeCase {
  bool case_sensitive = true;   // "a" and "A" name two different entries
  bool case_preserving = true;  // a name keeps the case it was created with
};

// The case rules of the volume that holds a directory. Fails with the system's code when the
// directory cannot be reached.
//
// On Windows: the flags FILE_CASE_SENSITIVE_SEARCH and FILE_CASE_PRESERVED_NAMES of the volume's
// root. On POSIX systems: file systems that fold case (FAT, exFAT, and directories that carry
// the case-folding flag of ext4, f2fs or tmpfs) are case-insensitive and case-preserving; every
// other one is case-sensitive and case-preserving.
Result<VolumeCase> VolumeCaseOf(const std::string& directory);

}  // namespace platform
