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

// The bytes that this process may still write on the volume that holds a directory (what is free
// for an unprivileged user, within the user's quota on Windows). Fails with the system's code
// when the directory cannot be reached.
//
// POSIX: statvfs, f_bavail blocks of f_frsize bytes. Windows: GetDiskFreeSpaceExA, the bytes
// free to the caller.
Result<std::uint64_t> FreeSpaceOf(const std::string& directory);

// The room that copies into one directory take on its volume, with what is known of the
// directory looked at once. A copy takes the source's size, except where it is certain to share
// the source's blocks (a clone) and take none: on one volume of a file system that always clones
// (btrfs). Wherever that cannot be told for certain (XFS, made with or without reflinks), and
// always on Windows, whose copy writes every byte, the size counts.
class CopyRoom {
 public:
  explicit CopyRoom(const std::string& directory);

  struct Need {
    std::uint64_t bytes = 0;  // the source's size
    bool cloned = false;      // the copy shares its blocks and takes no room
  };
  // Of the file at `source`, links followed. Fails as FileSizeOf fails.
  Result<Need> Of(const std::string& source) const;

  // The room that `bytes` of a file take on the volume: whole allocation units (the file
  // system's blocks, Windows' clusters), so that many small files are not counted as a few bytes
  // each. The bytes themselves where the unit cannot be told.
  std::uint64_t RoomOf(std::uint64_t bytes) const {
    return unit_ <= 1 ? bytes : (bytes + unit_ - 1) / unit_ * unit_;
  }

 private:
  bool clones_ = false;
  std::uint64_t volume_ = 0;
  std::uint64_t unit_ = 1;
};

}  // namespace platform
