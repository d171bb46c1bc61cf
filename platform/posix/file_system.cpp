#include "platform/file_system.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/attributes.h"
#include "platform/fault_injection.h"
#include "platform/path.h"
#include "platform/posix/attributes.h"
#include "platform/posix/descriptors.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/fd.h"
#include "platform/posix/guard.h"

namespace platform {

using posix::Descriptors;
using posix::GuardExisting;
using posix::LockWholeFile;
using posix::MapErrno;
using posix::OpenFd;

namespace {

// Holds a file that is about to be moved, refusing while any other handle has it open: Windows moves
// a file only when it can open it for deletion, which a handle of this system (sharing reading at
// most) does not allow. The shared lock keeps writers out until the move is done; the test for a
// write lock finds every other reader and writer, since a handle's own lock never conflicts.
int GuardForMove(const std::string& path, Descriptors& fds) {
  const int fd = fds.Keep(OpenFd(path, O_RDONLY | O_NOFOLLOW));
  if (fd < 0) {
    // A file this user may not even read cannot be held by a handle of this user's programs;
    // Windows moves it all the same.
    if (errno == EACCES || errno == EPERM) return kOk;
    return MapErrno(errno, path);
  }
  if (const int code = LockWholeFile(fd, /*exclusive=*/false); code != kOk) return code;
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) return MapErrno(errno);
  return probe.l_type == F_UNLCK ? kOk : kSharingViolation;
}

// Renames without ever replacing the target. File systems without the kernel's no-replace rename
// get a hard link and the removal of the old name instead: the link fails on any existing target,
// and a crash between the two steps leaves the file under both names, never under none.
int RenameNoReplace(const std::string& source, const std::string& target) {
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return kOk;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return MapErrno(errno, target);
  if (::link(source.c_str(), target.c_str()) != 0) return MapErrno(errno, target);
  if (::unlink(source.c_str()) != 0) {
    const int code = MapErrno(errno, source);
    ::unlink(target.c_str());
    return code;
  }
  return kOk;
}

// Flushes the directories of both ends of a rename; the first failure's code.
int SyncBothDirectories(const std::string& source, const std::string& target) {
  const std::string to = ParentDirectoryOf(target);
  const std::string from = ParentDirectoryOf(source);
  if (const int code = posix::SyncDirectory(to); code != kOk) return code;
  return from == to ? kOk : posix::SyncDirectory(from);
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

Result<bool> FileFound(const std::string& path) {
  if (const int code = fault::Injected(fault::Call::kStatus); code != kOk) return Status::Failure(code);
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return !S_ISDIR(info.st_mode);
  if (errno == ENOENT || errno == ENOTDIR) return false;
  return Status::Failure(MapErrno(errno, path));
}

Status CreateNewFile(const std::string& path) {
  if (const int code = fault::Injected(fault::Call::kOpenWrite); code != kOk) return Status::Failure(code);
  const int fd = OpenFd(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
  if (fd < 0) return Status::Failure(MapErrno(errno, path));
  if (const int code = posix::CloseFd(fd); code != kOk) return Status::Failure(code);
  if (const int code = posix::SyncDirectory(ParentDirectoryOf(path)); code != kOk) return Status::Failure(code);
  return Status();
}

Result<unsigned> AttributesOf(const std::string& path) {
  if (const int code = fault::Injected(fault::Call::kAttributes); code != kOk) return Status::Failure(code);
  const std::string name = FileNameOf(path);
  struct stat link {};
  // Where the entry itself cannot be looked at, its target cannot either; and an entry that is no
  // link is what it shows. Only a link is looked at a second time, through it.
  if (::lstat(path.c_str(), &link) != 0) return Status::Failure(MapErrno(errno, path));
  if (!S_ISLNK(link.st_mode)) return posix::AttributesFromStat(name, &link);
  // Windows never combines "normal" with another flag.
  auto linked = [&](unsigned flags) {
    return flags == attributes::kNormal ? attributes::kReparsePoint : flags | attributes::kReparsePoint;
  };
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return linked(posix::AttributesFromStat(name, &info));
  const int error = errno;
  if (error == ENOENT) return linked(posix::AttributesFromStat(name, nullptr));
  return Status::Failure(MapErrno(error, path));
}

Result<FileStatus> StatusOf(const std::string& path) {
  if (const int code = fault::Injected(fault::Call::kStatus); code != kOk) return Status::Failure(code);
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return Status::Failure(MapErrno(errno, path));
  return posix::StatusFromStat(info);
}

FileStatus posix::StatusFromStat(const struct stat& info) {
  FileStatus status;
  if (S_ISREG(info.st_mode)) {
    status.kind = FileStatus::Kind::kFile;
  } else if (S_ISDIR(info.st_mode)) {
    status.kind = FileStatus::Kind::kFolder;
  } else if (S_ISLNK(info.st_mode)) {
    status.kind = FileStatus::Kind::kLink;
  }
  status.size = status.kind == FileStatus::Kind::kFile ? static_cast<std::uint64_t>(info.st_size) : 0;
  status.read_only = status.kind == FileStatus::Kind::kFile && posix::IsReadOnlyMode(info.st_mode);
  status.time = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  return status;
}

Status RemoveLeftovers(const std::string& target) {
  if (const int code = fault::Injected(fault::Call::kDelete); code != kOk) return Status::Failure(code);
  const auto leftover = LeftoverPathBeside(target);
  if (!leftover) return Status();
  if (::unlink(leftover->c_str()) == 0 || errno == ENOENT || errno == ENOTDIR) return Status();
  return Status::Failure(MapErrno(errno, *leftover));
}

Result<bool> HeldOpen(const std::string& path) {
  posix::Descriptors fds;
  const auto guarded = posix::GuardExisting(path, fds);
  if (guarded) return false;
  switch (guarded.code()) {
    case kSharingViolation:
      return true;
    case kFileNotFound:
    case kPathNotFound:
    case kAccessDenied:
      return false;
    default:
      return Status::Failure(guarded.code());
  }
}

Status RemoveFile(const std::string& path, const FileStatus* looked) {
  if (const int code = fault::Injected(fault::Call::kDelete); code != kOk) return Status::Failure(code);
  Descriptors fds;
  if (looked != nullptr && looked->kind == FileStatus::Kind::kFile && !looked->read_only) {
    if (const int code = posix::GuardFile(path, fds); code != kOk) return Status::Failure(code);
  } else if (const auto guarded = GuardExisting(path, fds); !guarded) {
    // The guard looks at the entry; a missing one is reported by the unlink.
    return Status::Failure(guarded.code());
  }
  if (::unlink(path.c_str()) != 0) return Status::Failure(MapErrno(errno, path));
  return Status();
}

Status MoveFileTo(const std::string& source, const std::string& target) {
  if (const int code = fault::Injected(fault::Call::kMove); code != kOk) return Status::Failure(code);
  Descriptors fds;
  struct stat info {};
  if (::lstat(source.c_str(), &info) != 0) return Status::Failure(MapErrno(errno, source));
  if (S_ISDIR(info.st_mode)) return Status::Failure(kAccessDenied);
  if (S_ISREG(info.st_mode)) {
    if (const int code = GuardForMove(source, fds); code != kOk) return Status::Failure(code);
  }
  if (const int code = RenameNoReplace(source, target); code != kOk) return Status::Failure(code);
  if (const int code = SyncBothDirectories(source, target); code != kOk) {
    if (RenameNoReplace(target, source) == kOk) (void)SyncBothDirectories(target, source);
    return Status::Failure(code);
  }
  return Status();
}

Status MoveFolderOrLinkTo(const std::string& source, const std::string& target) {
  if (const int code = fault::Injected(fault::Call::kMove); code != kOk) return Status::Failure(code);
  struct stat info {};
  if (::lstat(source.c_str(), &info) != 0) return Status::Failure(MapErrno(errno, source));
  if (!S_ISDIR(info.st_mode) && !S_ISLNK(info.st_mode)) return Status::Failure(kAccessDenied);
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
      return Status::Failure(MapErrno(errno, target));
    // A directory has no second name to make first; where the kernel cannot refuse an existing
    // target itself, it is looked for just before the rename.
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) == 0) return Status::Failure(kAlreadyExists);
    if (::rename(source.c_str(), target.c_str()) != 0) return Status::Failure(MapErrno(errno, target));
  }
  if (const int code = SyncBothDirectories(source, target); code != kOk) {
    if (::renameat2(AT_FDCWD, target.c_str(), AT_FDCWD, source.c_str(), RENAME_NOREPLACE) == 0)
      (void)SyncBothDirectories(target, source);
    return Status::Failure(code);
  }
  return Status();
}

// The mode is changed through a handle of the entry itself, so that it is the file looked at that
// changes, and a link that came to stand at the path meanwhile is never followed. A handle opened
// only for the path (which needs no right to read the file) cannot change the mode; its entry in
// /proc/self/fd leads to the same file and can.
Status SetReadOnly(const std::string& path, bool read_only) {
  if (const int code = fault::Injected(fault::Call::kSetReadOnly); code != kOk) return Status::Failure(code);
  Descriptors fds;
  const int fd = fds.Keep(OpenFd(path, O_PATH | O_NOFOLLOW));
  if (fd < 0) return Status::Failure(MapErrno(errno, path));
  struct stat info {};
  if (::fstat(fd, &info) != 0) return Status::Failure(MapErrno(errno));
  if (!S_ISREG(info.st_mode)) return Status::Failure(kAccessDenied);
  const mode_t mode = read_only ? info.st_mode & ~S_IWUSR : info.st_mode | S_IWUSR;
  if (mode == info.st_mode) return Status();
  const std::string entry = "/proc/self/fd/" + std::to_string(fd);
  if (::chmod(entry.c_str(), mode & 07777) != 0) return Status::Failure(MapErrno(errno));
  return Status();
}

Status HideFolder(const std::string&) {
  return Status();
}

Status MakeDirectory(const std::string& path) {
  if (const int code = fault::Injected(fault::Call::kMakeDirectory); code != kOk)
    return Status::Failure(code);
  if (::mkdir(path.c_str(), 0777) != 0) return Status::Failure(MapErrno(errno, path));
  if (const int code = posix::SyncDirectory(ParentDirectoryOf(path)); code != kOk) {
    // Not known to be on the disk: taken back, as it was made just now and is empty.
    ::rmdir(path.c_str());
    return Status::Failure(code);
  }
  return Status();
}

Status RemoveEmptyDirectory(const std::string& path) {
  if (const int code = fault::Injected(fault::Call::kRemoveDirectory); code != kOk)
    return Status::Failure(code);
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return Status::Failure(MapErrno(errno, path));
  if (!S_ISDIR(info.st_mode)) return Status::Failure(kNotADirectory);
  if (::rmdir(path.c_str()) != 0) {
    // POSIX lets rmdir report a directory that is not empty either way.
    if (errno == EEXIST || errno == ENOTEMPTY) return Status::Failure(kDirectoryNotEmpty);
    return Status::Failure(MapErrno(errno, path));
  }
  if (const int code = posix::SyncDirectory(ParentDirectoryOf(path)); code != kOk) return Status::Failure(code);
  return Status();
}

namespace {

// The kernel's openat2, where it has one: -1 with ENOSYS where it has not.
int OpenBeneath(int directory_fd, const std::string& path) {
#ifdef SYS_openat2
  struct open_how how {};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  return static_cast<int>(::syscall(SYS_openat2, directory_fd, path.c_str(), &how, sizeof how));
#else
  (void)directory_fd;
  (void)path;
  errno = ENOSYS;
  return -1;
#endif
}

}  // namespace

Result<FolderChain> WalkFolders(const std::string& directory, const std::vector<std::string>& names) {
  if (const int code = fault::Injected(fault::Call::kAttributes); code != kOk) return Status::Failure(code);
  FolderChain chain;
  if (names.empty()) return chain;
  Descriptors fds;
  int at = fds.Keep(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (at < 0) return Status::Failure(MapErrno(errno, directory));
  // The whole chain in one call, where every name is a folder (the common case).
  std::string joined;
  for (const auto& name : names) joined += (joined.empty() ? "" : "/") + name;
  if (const int whole = OpenBeneath(at, joined); whole >= 0) {
    ::close(whole);
    chain.folders = names.size();
    return chain;
  }
  // Name by name, to find where the chain ends and why.
  for (const auto& name : names) {
    const int next = ::openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next >= 0) {
      at = fds.Keep(next);
      ++chain.folders;
      continue;
    }
    if (errno == ENOENT) return chain;
    if (errno != ELOOP && errno != ENOTDIR) return Status::Failure(MapErrno(errno));
    chain.blocked = true;
    return chain;
  }
  return chain;
}

}  // namespace platform

namespace platform {

// The kernel reports a write-back error of any file of the file system to syncfs (Linux 5.8 and
// later), so that one call both flushes and tells whether the flush reached the disk.
Status FlushToDisk(const std::string& directory, const std::vector<std::string_view>&) {
  Descriptors fds;
  const int fd = fds.Keep(OpenFd(directory, O_RDONLY | O_DIRECTORY));
  if (fd < 0) return Status::Failure(MapErrno(errno, directory));
  if (::syncfs(fd) != 0) return Status::Failure(MapErrno(errno, directory));
  return Status();
}

}  // namespace platform
