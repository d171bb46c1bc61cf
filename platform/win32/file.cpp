#include "platform/file.h"

#include <windows.h>

#include <algorithm>

#include "platform/fault_injection.h"
#include "platform/path.h"
#include "platform/win32/error_map.h"

namespace platform {

using win32::LastErrorCode;

namespace {

HANDLE Handle(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}
std::intptr_t Value(HANDLE handle) {
  return reinterpret_cast<std::intptr_t>(handle);
}

// One call moves at most this much, well inside a DWORD.
constexpr std::size_t kMaxChunk = 1u << 30;

int CloseIfOpen(std::intptr_t& handle) {
  if (handle == kNoHandle) return kOk;
  const HANDLE open = Handle(handle);
  handle = kNoHandle;
  return ::CloseHandle(open) ? kOk : LastErrorCode();
}

}  // namespace

Result<FileReader> FileReader::Open(const std::string& path) {
  if (const int code = fault::Injected(fault::Call::kOpenRead); code != kOk) return Status::Failure(code);
  const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Status::Failure(LastErrorCode());
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file, &size)) {
    const int code = LastErrorCode();
    ::CloseHandle(file);
    return Status::Failure(code);
  }
  FileReader reader(Value(file));
  reader.size_ = static_cast<std::uint64_t>(size.QuadPart);
  return reader;
}

Result<std::size_t> FileReader::Read(char* buffer, std::size_t size) {
  if (const int code = fault::Injected(fault::Call::kRead); code != kOk) return Status::Failure(code);
  DWORD got = 0;
  if (!::ReadFile(Handle(handle_), buffer, static_cast<DWORD>(std::min(size, kMaxChunk)), &got, nullptr)) {
    return Status::Failure(LastErrorCode());
  }
  return static_cast<std::size_t>(got);
}

Status FileReader::Close() {
  const int code = CloseIfOpen(handle_);
  return code == kOk ? Status() : Status::Failure(code);
}

Result<FileWriter> FileWriter::Open(const std::string& path) {
  if (const int code = fault::Injected(fault::Call::kOpenWrite); code != kOk) return Status::Failure(code);
  // The guard asks for write access and shares reading only, so that while it is held no other
  // handle writes or deletes the target, and an open that another handle prevents fails here with
  // that handle's sharing violation. Write access is refused on a read-only file and a directory.
  // An existing file is opened as it stands; a missing one is created empty.
  const HANDLE guard = ::CreateFileA(path.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ,
                                     nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (guard == INVALID_HANDLE_VALUE) return Status::Failure(LastErrorCode());
  auto fail = [&](int code) {
    ::CloseHandle(guard);
    return Status::Failure(code);
  };
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(guard, &info)) return fail(LastErrorCode());
  // Windows refuses write access to a read-only file, and creating a file anew with normal
  // attributes over a hidden or a system one; the replacement keeps both rules. The attributes
  // are checked here as well, because Wine leaves the read-only rule to the Unix permissions,
  // which root passes, and creates over hidden and system files.
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) !=
      0) {
    return fail(kAccessDenied);
  }

  // Whatever stands at the temporary name (a stale file, or a link planted to redirect the
  // write) is removed first and never written through.
  std::string temporary = TemporaryPathBeside(path);
  ::SetFileAttributesA(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!::DeleteFileA(temporary.c_str())) {
    const int code = LastErrorCode();
    if (code != kFileNotFound) return fail(code);
  }
  const HANDLE output =
      ::CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (output == INVALID_HANDLE_VALUE) return fail(LastErrorCode());
  return FileWriter(path, std::move(temporary), Value(guard), Value(output));
}

Status FileWriter::Write(const char* data, std::size_t size) {
  if (const int code = fault::Injected(fault::Call::kWrite); code != kOk) return Status::Failure(code);
  while (size > 0) {
    DWORD written = 0;
    if (!::WriteFile(Handle(output_), data, static_cast<DWORD>(std::min(size, kMaxChunk)), &written,
                     nullptr)) {
      return Status::Failure(LastErrorCode());
    }
    data += written;
    size -= written;
  }
  return Status();
}

Status FileWriter::Commit() {
  auto fail = [&](int code) {
    Abandon();
    return Status::Failure(code);
  };
  if (const int code = fault::Injected(fault::Call::kCommit); code != kOk) return fail(code);
  if (!::FlushFileBuffers(Handle(output_))) return fail(LastErrorCode());
  if (const int code = CloseIfOpen(output_); code != kOk) return fail(code);
  // Windows moves no file over one that is open, the guard's own handle included, so the guard
  // goes right before the move. Should another handle open the target in that moment, the move
  // fails and the target keeps its content.
  (void)CloseIfOpen(guard_);
  if (!::MoveFileExA(temporary_.c_str(), target_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return fail(LastErrorCode());
  }
  temporary_.clear();
  replaced_ = true;
  return Status();
}

void FileWriter::Abandon() noexcept {
  (void)CloseIfOpen(output_);
  if (!temporary_.empty()) {
    ::DeleteFileA(temporary_.c_str());
    temporary_.clear();
  }
  (void)CloseIfOpen(guard_);
}

}  // namespace platform
