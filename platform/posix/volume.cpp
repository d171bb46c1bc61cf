#include "platform/volume.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/errno_map.h"

namespace platform {

namespace {

// File systems that compare names without regard to case but keep the case they were given.
bool FoldsCase(decltype(statfs::f_type) type) {
  switch (type) {
    case MSDOS_SUPER_MAGIC:  // FAT in all its forms, vfat among them
    case EXFAT_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

// ext4, f2fs and tmpfs fold case per directory, when the directory carries the flag for it.
bool DirectoryFoldsCase(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  const bool folds = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) != 0;
  ::close(fd);
  return folds;
}

}  // namespace

Result<VolumeCase> VolumeCaseOf(const std::string& directory) {
  struct statfs info {};
  if (::statfs(directory.c_str(), &info) != 0) return Status::Failure(posix::MapErrno(errno, directory));
  if (FoldsCase(info.f_type) || DirectoryFoldsCase(directory)) {
    return VolumeCase{.case_sensitive = false, .case_preserving = true};
  }
  return VolumeCase{.case_sensitive = true, .case_preserving = true};
}

Result<std::uint64_t> FreeSpaceOf(const std::string& directory) {
  struct statvfs info {};
  if (::statvfs(directory.c_str(), &info) != 0) return Status::Failure(posix::MapErrno(errno, directory));
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

// The copy clones first (platform/posix/copy.cpp); btrfs clones any regular file within one
// file system, whereas XFS does so only where it was made with reflinks, which is not told here.
CopyRoom::CopyRoom(const std::string& directory) {
  struct stat info {};
  struct statfs volume {};
  if (::stat(directory.c_str(), &info) != 0 || ::statfs(directory.c_str(), &volume) != 0) return;
  clones_ = volume.f_type == BTRFS_SUPER_MAGIC;
  volume_ = info.st_dev;
  unit_ = volume.f_frsize > 0 ? static_cast<std::uint64_t>(volume.f_frsize)
                              : static_cast<std::uint64_t>(volume.f_bsize);
}

Result<CopyRoom::Need> CopyRoom::Of(const std::string& source) const {
  struct stat info {};
  if (::stat(source.c_str(), &info) != 0) return Status::Failure(posix::MapErrno(errno, source));
  return Need{.bytes = static_cast<std::uint64_t>(info.st_size),
              .cloned = clones_ && S_ISREG(info.st_mode) && info.st_dev == volume_};
}

}  // namespace platform
