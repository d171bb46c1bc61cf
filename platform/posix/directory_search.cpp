#include "platform/directory_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/fault_injection.h"
#include "platform/path.h"
#include "platform/posix/attributes.h"
#include "platform/posix/errno_map.h"

namespace platform {

namespace {

DIR* Dir(std::intptr_t handle) {
  return reinterpret_cast<DIR*>(handle);
}

unsigned AttributesOf(DIR* dir, const dirent& entry, DirectorySearch::Detail detail) {
  struct stat info {};
  // Without the read-only flag, a regular file is known by its recorded type too.
  if (detail == DirectorySearch::Detail::kKind && entry.d_type == DT_REG) {
    info.st_mode = S_IFREG | S_IWUSR;
    return posix::AttributesFromStat(entry.d_name, &info);
  }
  // The type the directory itself records spares the stat wherever the type alone decides: a
  // directory (a link has a type of its own), a FIFO, a socket, a device. A regular file still
  // needs its mode for the read-only flag; a link and an entry of unknown type are followed.
  switch (entry.d_type) {
    case DT_DIR:
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK:
      info.st_mode = DTTOIF(entry.d_type);
      return posix::AttributesFromStat(entry.d_name, &info);
    default:
      break;
  }
  const bool found = ::fstatat(::dirfd(dir), entry.d_name, &info, 0) == 0;  // not found: a dangling link
  return posix::AttributesFromStat(entry.d_name, found ? &info : nullptr);
}

// Windows reads "*" and "*.*" as every name; other patterns follow the shell's rules here.
bool Matches(const std::string& filter, const char* name) {
  return filter.empty() || ::fnmatch(filter.c_str(), name, FNM_PERIOD) == 0;
}

}  // namespace

Result<DirectorySearch> DirectorySearch::Begin(const std::string& pattern, Detail detail) {
  const std::string directory = ParentDirectoryOf(pattern);
  std::string filter = FileNameOf(pattern);
  if (filter == "*" || filter == "*.*") filter.clear();

  DIR* dir = ::opendir(directory.c_str());
  // The directory is a part of the pattern's path: when it is missing, the path is, as Windows
  // reports it for the pattern (code 3), not a file in it (code 2).
  if (dir == nullptr) return Status::Failure(posix::MapErrno(errno, pattern));
  DirectorySearch search(reinterpret_cast<std::intptr_t>(dir), std::move(filter), detail);
  if (const auto first = search.Next(); !first) {
    return Status::Failure(first.code() == kNoMoreFiles ? kFileNotFound : first.code());
  }
  return search;
}

void DirectorySearch::Close() noexcept {
  if (handle_ != kNoHandle) ::closedir(Dir(handle_));
  handle_ = kNoHandle;
}

Status DirectorySearch::Next() {
  if (const int code = fault::Injected(fault::Call::kSearch); code != kOk) return Status::Failure(code);
  for (;;) {
    errno = 0;
    const dirent* found = ::readdir(Dir(handle_));
    if (found == nullptr) return Status::Failure(errno == 0 ? kNoMoreFiles : posix::MapErrno(errno));
    if (!Matches(filter_, found->d_name)) continue;
    entry_.name = found->d_name;
    entry_.attributes = AttributesOf(Dir(handle_), *found, detail_);
    return Status();
  }
}

}  // namespace platform
