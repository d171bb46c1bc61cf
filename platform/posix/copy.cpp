// The file copy of the POSIX platform layer. A lib is thousands of files and gigabytes of
// textures, so the copy takes the fastest way the two files' file systems offer: a clone that
// shares the source's blocks, then the kernel's own copy, then a plain copy through a buffer.
#include "platform/file_system.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>

#include "platform/fault_injection.h"
#include "platform/path.h"
#include "platform/posix/attributes.h"
#include "platform/posix/descriptors.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/fd.h"
#include "platform/posix/guard.h"

namespace platform {

namespace {

using posix::MapErrno;

// As large as GNU cp's buffer, past which a larger one gains nothing; page-aligned, so that the
// kernel moves whole pages.
constexpr std::size_t kBufferSize = 256 * 1024;
constexpr std::size_t kPageSize = 4096;
// The most that one call of the kernel's copy moves, so that a watch hears of a large file while
// it is copied and can stop it.
constexpr std::size_t kLargestChunk = 64 * 1024 * 1024;
// A copy at least this large starts on its way to the disk as soon as it is made, while the next
// ones are copied, so that the flush at the end of an install waits for less. A smaller one waits
// for that flush: asking for each of thousands of small files would cost more than it saves.
constexpr off_t kEarlyWriteBack = 8 * 1024 * 1024;

// The errors by which a way of copying says it is not available for this pair of files: another
// file system, a file system or kernel without it, a sandbox that filters the call. The next,
// plainer way is taken then. Any other error (a full disk, a failing device) is the copy's own.
bool NotSupportedHere(int error) {
  switch (error) {
    case EXDEV:       // the files lie on different file systems
    case EOPNOTSUPP:  // a file system that cannot share blocks or copy by itself
#if ENOTSUP != EOPNOTSUPP
    case ENOTSUP:
#endif
    case ENOSYS:   // a kernel without the call
    case ENOTTY:   // an ioctl the file system does not know
    case EINVAL:   // a file system that refuses this pair of files or this range
    case EBADF:    // network file systems, for files opened in some modes
    case ETXTBSY:  // file systems that refuse to clone while a file is mapped
    case EPERM:    // sandboxes that filter the call
      return true;
    default:
      return false;
  }
}

// The last file system found that cannot share blocks at all (ext4, tmpfs): a lib's thousands of
// files would otherwise ask it once each. Only the refusals that belong to the file system are
// kept, not those that belong to a pair of files (another file system, a range).
std::atomic<std::uint64_t> no_clone_device{~std::uint64_t{0}};

bool CannotClone(dev_t device) {
  return no_clone_device.load(std::memory_order_relaxed) == device;
}
void RememberCannotClone(dev_t device) {
  no_clone_device.store(device, std::memory_order_relaxed);
}

// Copies the content of an open regular file of a known size into a new, empty file.
class ContentCopy {
 public:
  ContentCopy(int from, int to, const struct stat& source, const std::string& target, CopyWatch* watch)
      : from_(from),
        to_(to),
        size_(source.st_size),
        target_(target),
        // A file that occupies fewer blocks than its size has holes, which are worth finding.
        may_have_holes_(source.st_blocks * 512 < source.st_size),
        source_device_(source.st_dev),
        watch_(watch) {}

  int Run() {
    if (size_ == 0) return kOk;
    if (const auto cloned = Clone()) return *cloned;
    // Both ways below count every byte until the size is reached, and fail when the source ends
    // early: some file systems report success and copy nothing, or less than all.
    return may_have_holes_ ? CopyDataAndHoles() : CopyRange(0, size_);
  }

  // Whether the failure that Run returned was met on the source.
  bool FailedOnSource() const { return failed_on_source_; }
  // Whether the copy shares the source's blocks and so has no data of its own to write.
  bool Cloned() const { return cloned_; }

 private:
  // Shares the source's blocks, on file systems that can (btrfs, XFS): no data moves at all. The
  // copy's outcome where the clone decided it (done, stopped by the watch, or failed); none where
  // the bytes are to be copied another way.
  std::optional<int> Clone() {
    if (CannotClone(source_device_)) return std::nullopt;
    for (;;) {
      if (::ioctl(to_, FICLONE, from_) == 0) break;
      if (errno == EINTR) continue;
      if (!NotSupportedHere(errno)) return MapErrno(errno);
      // The kernel asks for one mount first (EXDEV); this refusal is then the file system's own.
      if (errno == EOPNOTSUPP || errno == ENOTSUP) RememberCannotClone(source_device_);
      return std::nullopt;
    }
    struct stat copied {};
    if (::fstat(to_, &copied) != 0) return MapErrno(errno);
    if (copied.st_size == size_) {
      cloned_ = true;
      return Reported(size_) ? kOk : kCancelled;
    }
    // The source changed since it was measured: its bytes are copied instead, which finds out.
    if (::ftruncate(to_, 0) != 0) return MapErrno(errno);
    return std::nullopt;
  }

  // Copies only the stretches that hold data; the holes between them stay holes in the copy.
  int CopyDataAndHoles() {
    off_t at = 0;
    while (at < size_) {
      const off_t data = ::lseek(from_, at, SEEK_DATA);
      if (data < 0) {
        if (errno == ENXIO) break;  // nothing but a hole up to the end
        if (NotSupportedHere(errno)) return CopyRange(at, size_);
        return SourceFailed(MapErrno(errno));
      }
      if (data >= size_) break;
      off_t hole = ::lseek(from_, data, SEEK_HOLE);
      if (hole < 0) {
        if (!NotSupportedHere(errno)) return SourceFailed(MapErrno(errno));
        hole = size_;
      }
      if (const int code = CopyRange(data, std::min(hole, size_)); code != kOk) return code;
      at = hole;
    }
    // A hole at the end has no block to copy; the size alone makes it.
    return ::ftruncate(to_, size_) == 0 ? kOk : MapErrno(errno);
  }

  // Copies the bytes from `begin` to `end` to the same place in the copy.
  int CopyRange(off_t begin, off_t end) {
    off_t at = begin;
    while (kernel_copy_ && at < end) {
      loff_t in = at;
      loff_t out = at;
      const std::size_t wanted = std::min(kLargestChunk, static_cast<std::size_t>(end - at));
      const ssize_t copied = ::copy_file_range(from_, &in, to_, &out, wanted, 0);
      if (copied > 0) {
        at += copied;
        if (!Reported(at)) return kCancelled;
        continue;
      }
      if (copied < 0 && errno == EINTR) continue;
      if (copied < 0 && !NotSupportedHere(errno)) return MapErrno(errno);
      // Not available here, or an end reported early, as some file systems do that copy nothing
      // and say so: the buffer copies the rest, and it tells a real end of the source apart.
      kernel_copy_ = false;
    }
    return at < end ? CopyThroughBuffer(at, end) : kOk;
  }

  int CopyThroughBuffer(off_t at, off_t end) {
    if (!buffer_) {
      // A small file needs no large buffer.
      buffer_size_ =
          std::min(kBufferSize, (static_cast<std::size_t>(size_) + kPageSize - 1) / kPageSize * kPageSize);
      buffer_.reset(new (std::align_val_t(kPageSize)) char[buffer_size_]);
    }
    if (::lseek(from_, at, SEEK_SET) < 0) return SourceFailed(MapErrno(errno));
    if (::lseek(to_, at, SEEK_SET) < 0) return MapErrno(errno);
    while (at < end) {
      const std::size_t wanted = std::min(buffer_size_, static_cast<std::size_t>(end - at));
      const ssize_t got = ::read(from_, buffer_.get(), wanted);
      if (got < 0) {
        if (errno == EINTR) continue;
        return SourceFailed(MapErrno(errno));
      }
      // The source ended before the size it had when the copy began.
      if (got == 0) return SourceFailed(kIoDeviceError);
      if (const int code = posix::WriteAll(to_, buffer_.get(), static_cast<std::size_t>(got), target_);
          code != kOk)
        return code;
      at += got;
      if (!Reported(at)) return kCancelled;
    }
    return kOk;
  }

  int SourceFailed(int code) {
    failed_on_source_ = true;
    return code;
  }

  // Tells the watch how far the copy has come; false when it is to stop.
  bool Reported(off_t at) { return watch_ == nullptr || watch_->Arrived(static_cast<std::uint64_t>(at)); }

  struct AlignedDelete {
    void operator()(char* p) const { ::operator delete[](p, std::align_val_t(kPageSize)); }
  };

  const int from_;
  const int to_;
  const off_t size_;
  const std::string& target_;
  const bool may_have_holes_;
  const dev_t source_device_;
  CopyWatch* const watch_;
  bool kernel_copy_ = true;
  bool failed_on_source_ = false;
  bool cloned_ = false;
  std::unique_ptr<char[], AlignedDelete> buffer_;
  std::size_t buffer_size_ = 0;
};

// The process's file mode creation mask, read once from what Linux tells of the process (4.7 and
// later); none where it cannot be read. Nothing in these programs changes it.
std::optional<mode_t> CreationMask() {
  static const std::optional<mode_t> mask = []() -> std::optional<mode_t> {
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (status == nullptr) return std::nullopt;
    std::optional<mode_t> found;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
      unsigned value = 0;
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        found = static_cast<mode_t>(value);
        break;
      }
    }
    std::fclose(status);
    return found;
  }();
  return mask;
}

// Whether a copy is made with the source's permission bits at once, which spares changing them
// afterwards: where the mask leaves them whole, and the owner may write (a file system that checks
// each write, as NFS does, would refuse the copy's own writes to a file made read-only). Otherwise
// the copy is made for its owner alone and given the source's bits once its bytes are in.
bool MadeWithMode(mode_t mode) {
  const auto mask = CreationMask();
  return mask && (mode & 07000) == 0 && (mode & S_IWUSR) != 0 && (mode & *mask) == 0;
}

// Where a file stands at the target, the copy goes to a temporary file beside it, which is renamed
// over the target only once it is whole: a copy that fails (a full disk) leaves the earlier file as
// it was, and a symbolic link at the target is replaced, never written through. Where nothing
// stands there, the copy is made in its place, since a failure has nothing to keep: the part written
// is removed again. Like the Windows copy, it is not flushed to the disk here: an install of thousands
// of files would wait on the disk for each; the install flushes them all at once (FlushToDisk).
// Without `replace`, only the copy in place is made, and whatever stands at the target refuses it.
CopyStatus Copy(const std::string& source, const std::string& target, bool replace, CopyWatch* watch,
                Result<FileStatus>* arrived) {
  using Side = CopyStatus::Side;
  const auto on_source = [](int code) { return CopyStatus::Failure(code, Side::kSource); };
  const auto on_target = [](int code) { return CopyStatus::Failure(code, Side::kTarget); };
  posix::Descriptors fds;
  const int from = fds.Keep(posix::OpenFd(source, O_RDONLY));
  if (from < 0) return on_source(MapErrno(errno, source));
  struct stat info {};
  if (::fstat(from, &info) != 0) return on_source(MapErrno(errno, source));
  if (!S_ISREG(info.st_mode)) return on_source(kAccessDenied);
  if (const int code = posix::LockWholeFile(from, /*exclusive=*/false); code != kOk) return on_source(code);
  auto found = posix::Found::kNothing;
  if (replace) {
    const auto guarded = posix::GuardExisting(target, fds);
    if (!guarded) return on_target(guarded.code());
    found = *guarded;
  }

  constexpr int kNew = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
  const mode_t mode = info.st_mode & 07777;
  const bool made_with_mode = MadeWithMode(mode);
  const mode_t new_mode = made_with_mode ? mode : 0600;
  int to = -1;
  if (found == posix::Found::kNothing) {
    to = fds.Keep(posix::OpenFd(target, kNew, new_mode));
    if (to < 0 && errno != EEXIST) return on_target(MapErrno(errno, target));
    if (to < 0 && !replace) return on_target(kFileExists);
    // Something came to stand there meanwhile: it is held and replaced like any earlier file.
    if (to < 0) {
      if (const auto guarded = posix::GuardExisting(target, fds); !guarded) return on_target(guarded.code());
    }
  }
  std::string temporary;
  if (to < 0) {
    temporary = TemporaryPathBeside(target);
    to = fds.Keep(posix::OpenFd(temporary, kNew, new_mode));
    if (to < 0 && errno == EEXIST) {
      // A stale one, left by a crash: it is replaced, whatever it is (never followed, if a link).
      if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) return on_target(MapErrno(errno, temporary));
      to = fds.Keep(posix::OpenFd(temporary, kNew, new_mode));
    }
    if (to < 0) return on_target(MapErrno(errno, target));
  }
  const std::string& written = temporary.empty() ? target : temporary;
  bool open = true;
  auto fail = [&](int code, Side side = Side::kTarget) {
    if (open) fds.CloseNow(to);
    ::unlink(written.c_str());
    return CopyStatus::Failure(code, side);
  };

  ContentCopy content(from, to, info, target, watch);
  if (const int code = content.Run(); code != kOk)
    return fail(code, content.FailedOnSource() ? Side::kSource : Side::kTarget);
  if (!content.Cloned() && info.st_size >= kEarlyWriteBack &&
      ::sync_file_range(to, 0, 0, SYNC_FILE_RANGE_WRITE) != 0 && !NotSupportedHere(errno))
    return fail(MapErrno(errno));
  // The time comes last: every write before it would move it.
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  if ((!made_with_mode && ::fchmod(to, mode) != 0) || ::futimens(to, times) != 0)
    return fail(MapErrno(errno));
  // What arrived, from the copy itself: its place may hold another program's file by the time a
  // look at the path comes. Read after the time was set, as the file is left.
  struct stat made {};
  const bool made_read = arrived != nullptr && ::fstat(to, &made) == 0;
  const int made_error = errno;
  // Network and some other file systems report a failed write only when the file is closed.
  open = false;
  if (const int code = fds.CloseNow(to); code != kOk) return fail(code);
  if (!temporary.empty() && ::rename(temporary.c_str(), target.c_str()) != 0)
    return fail(MapErrno(errno, target));
  if (arrived != nullptr)
    *arrived =
        made_read ? Result<FileStatus>(posix::StatusFromStat(made)) : Status::Failure(MapErrno(made_error));
  return CopyStatus();
}

}  // namespace

CopyStatus CopyFileTo(const std::string& source, const std::string& target, CopyWatch* watch,
                      Result<FileStatus>* arrived) {
  if (const int code = fault::Injected(fault::Call::kCopy); code != kOk)
    return CopyStatus::Failure(code, CopyStatus::Side::kTarget);
  return Copy(source, target, /*replace=*/true, watch, arrived);
}

CopyStatus CopyFileToFreePlace(const std::string& source, const std::string& target, CopyWatch* watch,
                               Result<FileStatus>* arrived) {
  if (const int code = fault::Injected(fault::Call::kCopy); code != kOk)
    return CopyStatus::Failure(code, CopyStatus::Side::kTarget);
  return Copy(source, target, /*replace=*/false, watch, arrived);
}

}  // namespace platform
