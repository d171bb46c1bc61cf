#include "platform/file_system.h"

#include <windows.h>
#include <winternl.h>

#include <optional>

#include "platform/fault_injection.h"
#include "platform/path.h"
#include "platform/win32/error_map.h"

namespace platform {

bool FileExists(const std::string& path) {
  WIN32_FIND_DATAA data{};
  const HANDLE found = ::FindFirstFileA(path.c_str(), &data);
  if (found == INVALID_HANDLE_VALUE) return false;
  ::FindClose(found);
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

Result<bool> FileFound(const std::string& path) {
  if (const int code = fault::Injected(fault::Call::kStatus); code != kOk) return Status::Failure(code);
  const DWORD found = ::GetFileAttributesA(path.c_str());
  if (found != INVALID_FILE_ATTRIBUTES) return (found & FILE_ATTRIBUTE_DIRECTORY) == 0;
  const int code = win32::LastErrorCode();
  if (code == kFileNotFound || code == kPathNotFound) return false;
  return Status::Failure(code);
}

Status CreateNewFile(const std::string& path) {
  if (const int code = fault::Injected(fault::Call::kOpenWrite); code != kOk) return Status::Failure(code);
  const HANDLE created = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
  if (created == INVALID_HANDLE_VALUE) {
    const int code = win32::LastErrorCode();
    return Status::Failure(code == kFileExists ? kAlreadyExists : code);
  }
  if (!::CloseHandle(created)) return Status::Failure(win32::LastErrorCode());
  return Status();
}

namespace {

// Windows refuses to copy over a read-only file, and over a hidden or a system file unless the
// source carries the same attribute (the copy creates the target anew with the source's
// attributes). Wine leaves the read-only rule to the Unix permissions, which root passes, and
// copies over hidden and system files, so the rule is checked here before the copy.
// A source that cannot be read is left to the copy, which reports it first.
bool CopyWouldBeRefused(const std::string& source, const std::string& target) {
  const DWORD copied = ::GetFileAttributesA(source.c_str());
  if (copied == INVALID_FILE_ATTRIBUTES) return false;
  const DWORD existing = ::GetFileAttributesA(target.c_str());
  if (existing == INVALID_FILE_ATTRIBUTES || (existing & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
  if ((existing & FILE_ATTRIBUTE_READONLY) != 0) return true;
  return (existing & ~copied & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
}

}  // namespace

// The last argument false lets the copy replace a file that stands at the target.
//
// Windows opens the source sharing reading only, so that a source another handle holds for
// writing, half written perhaps, is refused with a sharing violation; Wine shares writing too and
// would copy it. The source is therefore held here the way Windows holds it, for the length of
// the copy, which also keeps writers off it until the copy is done.
//
// The copy is one step: Wine's CopyFileExA never calls a progress routine, so a watch that only
// real Windows would call could not be tested here. A watch hears nothing, and an operation is
// stopped between files.
CopyStatus CopyFileTo(const std::string& source, const std::string& target, CopyWatch*,
                      Result<FileStatus>* arrived) {
  using Side = CopyStatus::Side;
  if (const int code = fault::Injected(fault::Call::kCopy); code != kOk)
    return CopyStatus::Failure(code, Side::kTarget);
  const HANDLE held = ::CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return CopyStatus::Failure(win32::LastErrorCode(), Side::kSource);
  CopyStatus outcome;
  if (CopyWouldBeRefused(source, target)) {
    outcome = CopyStatus::Failure(kAccessDenied, Side::kTarget);
  } else if (!::CopyFileA(source.c_str(), target.c_str(), FALSE)) {
    outcome = CopyStatus::Failure(win32::LastErrorCode(), Side::kTarget);
  } else {
    // Wine's copy over an existing file keeps the target's attributes where Windows takes the
    // source's: a read-only source gives a read-only copy either way.
    const DWORD from = ::GetFileAttributesA(source.c_str());
    const DWORD made = ::GetFileAttributesA(target.c_str());
    if (from != INVALID_FILE_ATTRIBUTES && made != INVALID_FILE_ATTRIBUTES && (from & FILE_ATTRIBUTE_READONLY) != 0 &&
        (made & FILE_ATTRIBUTE_READONLY) == 0)
      (void)::SetFileAttributesA(target.c_str(), made | FILE_ATTRIBUTE_READONLY);
  }
  ::CloseHandle(held);
  if (outcome && arrived != nullptr) *arrived = StatusOf(target);
  return outcome;
}

// With the last argument true the copy creates the target anew and fails with ERROR_FILE_EXISTS
// where any entry stands, so neither the attribute rules above nor a replacement can apply.
CopyStatus CopyFileToFreePlace(const std::string& source, const std::string& target, CopyWatch*,
                               Result<FileStatus>* arrived) {
  using Side = CopyStatus::Side;
  if (const int code = fault::Injected(fault::Call::kCopy); code != kOk)
    return CopyStatus::Failure(code, Side::kTarget);
  const HANDLE held = ::CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return CopyStatus::Failure(win32::LastErrorCode(), Side::kSource);
  CopyStatus outcome;
  if (!::CopyFileA(source.c_str(), target.c_str(), TRUE)) {
    const int code = win32::LastErrorCode();
    outcome = CopyStatus::Failure(code == kAlreadyExists ? kFileExists : code, Side::kTarget);
  }
  ::CloseHandle(held);
  if (outcome && arrived != nullptr) *arrived = StatusOf(target);
  return outcome;
}

Result<bool> HeldOpen(const std::string& path) {
  // Reading without sharing anything conflicts with every other handle that reads or writes it.
  const HANDLE probe =
      ::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    const int code = win32::LastErrorCode();
    if (code == kSharingViolation) return true;
    if (code == kFileNotFound || code == kPathNotFound || code == kAccessDenied) return false;
    return Status::Failure(code);
  }
  ::CloseHandle(probe);
  return false;
}

Status RemoveFile(const std::string& path, const FileStatus*) {
  if (const int code = fault::Injected(fault::Call::kDelete); code != kOk) return Status::Failure(code);
  if (::DeleteFileA(path.c_str())) return Status();
  return Status::Failure(win32::LastErrorCode());
}

Result<unsigned> AttributesOf(const std::string& path) {
  if (const int code = fault::Injected(fault::Call::kAttributes); code != kOk) return Status::Failure(code);
  const DWORD found = ::GetFileAttributesA(path.c_str());
  if (found == INVALID_FILE_ATTRIBUTES) return Status::Failure(win32::LastErrorCode());
  return static_cast<unsigned>(found);
}

Result<FileStatus> StatusOf(const std::string& path) {
  if (const int code = fault::Injected(fault::Call::kStatus); code != kOk) return Status::Failure(code);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
    return Status::Failure(win32::LastErrorCode());
  FileStatus status;
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    status.kind = FileStatus::Kind::kLink;
  } else if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    status.kind = FileStatus::Kind::kFolder;
  } else if ((data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0) {
    status.kind = FileStatus::Kind::kFile;
    status.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    status.read_only = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  }
  status.time =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                data.ftLastWriteTime.dwLowDateTime);
  return status;
}

// Without MOVEFILE_REPLACE_EXISTING the move never takes the place of an existing entry, and
// without MOVEFILE_COPY_ALLOWED it never falls back to a copy on another volume. MoveFileExA
// would rename a directory too; only files are moved.
namespace {

// The number of the file or directory at a path within its volume, and its count of names (links).
// Asked of the handle alone: Wine answers GetFileInformationByHandle, which carries the volume's
// serial number, through its mount manager, which costs milliseconds a call.
struct TEntryId {
  LONGLONG number = 0;
  DWORD links = 0;
};

std::optional<TEntryId> EntryIdOf(const std::string& path) {
  using Query = LONG(WINAPI*)(HANDLE, IO_STATUS_BLOCK*, void*, ULONG, FILE_INFORMATION_CLASS);
  static const auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "NtQueryInformationFile")));
  if (query == nullptr) return std::nullopt;
  const HANDLE entry =
      ::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (entry == INVALID_HANDLE_VALUE) return std::nullopt;
  FILE_INTERNAL_INFORMATION number{};
  FILE_STANDARD_INFO standard{};
  IO_STATUS_BLOCK status{};
  const bool read = query(entry, &status, &number, sizeof number, FileInternalInformation) >= 0 &&
                    ::GetFileInformationByHandleEx(entry, FileStandardInfo, &standard, sizeof standard) != 0;
  ::CloseHandle(entry);
  if (!read) return std::nullopt;
  return TEntryId{number.IndexNumber.QuadPart, standard.NumberOfLinks};
}

// Whether two paths name entries of two different directories, known for certain: then no
// spelling of the one is the other.
bool InDirectoriesApart(const std::string& source, const std::string& target) {
  const auto source_folder = EntryIdOf(ParentDirectoryOf(source));
  const auto target_folder = EntryIdOf(ParentDirectoryOf(target));
  // Of two volumes the move refuses anyway; two entries of one number are taken for one.
  return source_folder && target_folder && source_folder->number != target_folder->number;
}

}  // namespace

Status MoveFileTo(const std::string& source, const std::string& target) {
  if (const int code = fault::Injected(fault::Call::kMove); code != kOk) return Status::Failure(code);
  const DWORD found = ::GetFileAttributesA(source.c_str());
  if (found == INVALID_FILE_ATTRIBUTES) return Status::Failure(win32::LastErrorCode());
  if ((found & FILE_ATTRIBUTE_DIRECTORY) != 0) return Status::Failure(kAccessDenied);
  // Wine "moves" a file onto its own path, and onto another link of the same file, and reports
  // success without a change. Within one directory (where another spelling of the name is the
  // same entry) any entry at the target refuses the move beforehand. Between two directories that
  // look is left out: under Wine a look at a free name reads the whole target directory, in
  // search of the name in any letter case, and the move itself reads it once more. There the move
  // refuses any other entry at the target itself, and only another link of the same file can
  // have kept the source in its place, which the look after the move finds.
  // A path of MAX_PATH bytes or more is looked at all the same: the look refuses a target that the
  // ANSI calls cannot reach (a name too long for them), where Wine's move would put the file out of
  // reach of every later look.
  const bool apart = InDirectoriesApart(source, target);
  const bool long_path = target.size() >= MAX_PATH;
  if (!apart || long_path) {
    if (::GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES) return Status::Failure(kAlreadyExists);
    const int code = win32::LastErrorCode();
    if (long_path && code != kFileNotFound && code != kPathNotFound) return Status::Failure(code);
  }
  if (!::MoveFileExA(source.c_str(), target.c_str(), 0)) {
    const int code = win32::LastErrorCode();
    return Status::Failure(code == kFileExists ? kAlreadyExists : code);
  }
  if (!apart) return Status();
  const auto moved = EntryIdOf(target);
  if (!moved || moved->links <= 1) return Status();
  const auto still = EntryIdOf(source);
  if (still && still->number == moved->number) return Status::Failure(kAlreadyExists);
  return Status();
}

Status MoveFolderOrLinkTo(const std::string& source, const std::string& target) {
  if (const int code = fault::Injected(fault::Call::kMove); code != kOk) return Status::Failure(code);
  const DWORD found = ::GetFileAttributesA(source.c_str());
  if (found == INVALID_FILE_ATTRIBUTES) return Status::Failure(win32::LastErrorCode());
  if ((found & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0)
    return Status::Failure(kAccessDenied);
  if (::GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES) return Status::Failure(kAlreadyExists);
  if (::MoveFileExA(source.c_str(), target.c_str(), 0)) return Status();
  return Status::Failure(win32::LastErrorCode());
}

// FILE_ATTRIBUTE_NORMAL stands only alone: it goes when the read-only flag comes, and comes when
// nothing else is left.
Status SetReadOnly(const std::string& path, bool read_only) {
  if (const int code = fault::Injected(fault::Call::kSetReadOnly); code != kOk) return Status::Failure(code);
  const DWORD found = ::GetFileAttributesA(path.c_str());
  if (found == INVALID_FILE_ATTRIBUTES) return Status::Failure(win32::LastErrorCode());
  if ((found & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
    return Status::Failure(kAccessDenied);
  DWORD wanted = found & ~FILE_ATTRIBUTE_NORMAL;
  wanted = read_only ? wanted | FILE_ATTRIBUTE_READONLY : wanted & ~FILE_ATTRIBUTE_READONLY;
  if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;
  if (wanted == found) return Status();
  if (::SetFileAttributesA(path.c_str(), wanted)) return Status();
  return Status::Failure(win32::LastErrorCode());
}

Status HideFolder(const std::string& path) {
  const DWORD found = ::GetFileAttributesA(path.c_str());
  if (found == INVALID_FILE_ATTRIBUTES) return Status::Failure(win32::LastErrorCode());
  if ((found & FILE_ATTRIBUTE_HIDDEN) != 0) return Status();
  if (::SetFileAttributesA(path.c_str(), found | FILE_ATTRIBUTE_HIDDEN)) return Status();
  return Status::Failure(win32::LastErrorCode());
}

Status MakeDirectory(const std::string& path) {
  if (const int code = fault::Injected(fault::Call::kMakeDirectory); code != kOk)
    return Status::Failure(code);
  if (::CreateDirectoryA(path.c_str(), nullptr)) return Status();
  return Status::Failure(win32::LastErrorCode());
}

Status RemoveEmptyDirectory(const std::string& path) {
  if (const int code = fault::Injected(fault::Call::kRemoveDirectory); code != kOk)
    return Status::Failure(code);
  if (::RemoveDirectoryA(path.c_str())) return Status();
  return Status::Failure(win32::LastErrorCode());
}

Status RemoveLeftovers(const std::string& target) {
  if (const int code = fault::Injected(fault::Call::kDelete); code != kOk) return Status::Failure(code);
  const auto leftover = LeftoverPathBeside(target);
  if (!leftover) return Status();
  if (::DeleteFileA(leftover->c_str())) return Status();
  const int code = win32::LastErrorCode();
  if (code == kFileNotFound || code == kPathNotFound) return Status();
  return Status::Failure(code);
}

Result<FolderChain> WalkFolders(const std::string& directory, const std::vector<std::string>& names) {
  if (const int code = fault::Injected(fault::Call::kAttributes); code != kOk) return Status::Failure(code);
  FolderChain chain;
  std::string path = directory;
  for (const auto& name : names) {
    path += '\\';
    path += name;
    // The ANSI calls take no longer path; one beyond it names nothing that could stand there, and
    // is no folder found missing.
    if (path.size() >= MAX_PATH) return Status::Failure(win32::MapError(ERROR_FILENAME_EXCED_RANGE));
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return chain;
      return Status::Failure(win32::MapError(error));
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      chain.blocked = true;
      return chain;
    }
    ++chain.folders;
  }
  return chain;
}

}  // namespace platform

namespace platform {

namespace {

// Windows flushes a file only through a handle that may write it, which a read-only file refuses.
Status FlushFile(const std::string& path) {
  const auto open = [&] {
    return ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE file = open();
  DWORD protected_attributes = INVALID_FILE_ATTRIBUTES;
  if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED) {
    const DWORD found = ::GetFileAttributesA(path.c_str());
    if (found != INVALID_FILE_ATTRIBUTES && (found & FILE_ATTRIBUTE_READONLY) != 0 &&
        ::SetFileAttributesA(path.c_str(), found & ~FILE_ATTRIBUTE_READONLY)) {
      protected_attributes = found;
      file = open();
    } else {
      ::SetLastError(ERROR_ACCESS_DENIED);
    }
  }
  int code = file == INVALID_HANDLE_VALUE ? win32::LastErrorCode() : kOk;
  if (file != INVALID_HANDLE_VALUE) {
    if (!::FlushFileBuffers(file)) code = win32::LastErrorCode();
    ::CloseHandle(file);
  }
  if (protected_attributes != INVALID_FILE_ATTRIBUTES &&
      !::SetFileAttributesA(path.c_str(), protected_attributes) && code == kOk)
    code = win32::LastErrorCode();
  return code == kOk ? Status() : Status::Failure(code);
}

}  // namespace

// The entries of the directory are in the volume's log, which the flush of a file in it writes
// with the file's own record.
Status FlushToDisk(const std::string&, const std::vector<std::string_view>& written) {
  for (const auto path : written) {
    if (const auto flushed = FlushFile(std::string(path)); !flushed) return flushed;
  }
  return Status();
}

}  // namespace platform
