#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fault_injection.h"
#include "platform/path.h"
#include "platform/posix/attributes.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/fd.h"

namespace platform {

using posix::CloseFd;
using posix::LockWholeFile;
using posix::MapErrno;
using posix::OpenFd;

namespace {

int Fd(std::intptr_t handle) {
  return static_cast<int>(handle);
}

}  // namespace

Result<FileReader> FileReader::Open(const std::string& path) {
  if (const int code = fault::Injected(fault::Call::kOpenRead); code != kOk) return Status::Failure(code);
  const int fd = OpenFd(path, O_RDONLY);
  if (fd < 0) return Status::Failure(MapErrno(errno, path));
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int code = MapErrno(errno, path);
    CloseFd(fd);
    return Status::Failure(code);
  }
  // Windows opens neither a directory nor a device as a file; only regular files are read here.
  if (!S_ISREG(info.st_mode)) {
    CloseFd(fd);
    return Status::Failure(kAccessDenied);
  }
  if (const int code = LockWholeFile(fd, /*exclusive=*/false); code != kOk) {
    CloseFd(fd);
    return Status::Failure(code);
  }
  FileReader reader(fd);
  reader.size_ = static_cast<std::uint64_t>(info.st_size);
  return reader;
}

Result<std::size_t> FileReader::Read(char* buffer, std::size_t size) {
  if (const int code = fault::Injected(fault::Call::kRead); code != kOk) return Status::Failure(code);
  for (;;) {
    const ssize_t got = ::read(Fd(handle_), buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return Status::Failure(MapErrno(errno));
  }
}

Status FileReader::Close() {
  const int code = CloseFd(Fd(handle_));
  handle_ = kNoHandle;
  return code == kOk ? Status() : Status::Failure(code);
}

namespace {

// Opens the file that a writer replaces, creating it empty where it is missing. It is never
// created through a link: a link that leads nowhere would have the file made wherever it points,
// outside the directory. Such a link is removed and the file made in its place, as the writer
// replaces a link to an existing file by a file of its own at Commit.
int OpenGuard(const std::string& path) {
  const int existing = OpenFd(path, O_WRONLY);
  if (existing >= 0 || errno != ENOENT) return existing;
  constexpr int kNew = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
  const int created = OpenFd(path, kNew, 0666);
  if (created >= 0 || errno != EEXIST) return created;
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) {
    errno = EEXIST;
    return -1;
  }
  if (::unlink(path.c_str()) != 0) return -1;
  return OpenFd(path, kNew, 0666);
}

}  // namespace

Result<FileWriter> FileWriter::Open(const std::string& path) {
  if (const int code = fault::Injected(fault::Call::kOpenWrite); code != kOk) return Status::Failure(code);
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode) || posix::IsReadOnlyMode(info.st_mode)) return Status::Failure(kAccessDenied);
  }
  const int guard = OpenGuard(path);
  if (guard < 0) return Status::Failure(MapErrno(errno, path));
  auto fail = [&](int code) {
    CloseFd(guard);
    return Status::Failure(code);
  };
  if (::fstat(guard, &info) != 0) return fail(MapErrno(errno, path));
  if (!S_ISREG(info.st_mode)) return fail(kAccessDenied);
  if (const int code = LockWholeFile(guard, /*exclusive=*/true); code != kOk) return fail(code);

  // The temporary name is removed first, so that whatever stands there (a stale file, or a link
  // planted to redirect the write) is never written through.
  std::string temporary = TemporaryPathBeside(path);
  if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) return fail(MapErrno(errno, temporary));
  const int output = OpenFd(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  if (output < 0) return fail(MapErrno(errno, temporary));
  if (::fchmod(output, info.st_mode & 07777) != 0) {
    const int code = MapErrno(errno, temporary);
    CloseFd(output);
    ::unlink(temporary.c_str());
    return fail(code);
  }
  return FileWriter(path, std::move(temporary), guard, output);
}

Status FileWriter::Write(const char* data, std::size_t size) {
  if (const int code = fault::Injected(fault::Call::kWrite); code != kOk) return Status::Failure(code);
  const int code = posix::WriteAll(Fd(output_), data, size, temporary_);
  return code == kOk ? Status() : Status::Failure(code);
}

Status FileWriter::Commit() {
  auto fail = [&](int code) {
    Abandon();
    return Status::Failure(code);
  };
  if (const int code = fault::Injected(fault::Call::kCommit); code != kOk) return fail(code);
  while (::fsync(Fd(output_)) != 0) {
    if (errno != EINTR) return fail(MapErrno(errno));
  }
  const int output = Fd(output_);
  output_ = kNoHandle;
  if (const int code = CloseFd(output); code != kOk) return fail(code);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return fail(MapErrno(errno, target_));
  temporary_.clear();
  // The new content stands at the target from here on, whether or not its name is on the disk.
  replaced_ = true;
  const int synced = posix::SyncDirectory(ParentDirectoryOf(target_));
  const int guard = Fd(guard_);
  guard_ = kNoHandle;
  CloseFd(guard);
  return synced == kOk ? Status() : Status::Failure(synced);
}

void FileWriter::Abandon() noexcept {
  if (output_ != kNoHandle) {
    CloseFd(Fd(output_));
    output_ = kNoHandle;
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
  if (guard_ != kNoHandle) {
    CloseFd(Fd(guard_));
    guard_ = kNoHandle;
  }
}

}  // namespace platform
