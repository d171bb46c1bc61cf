#include "platform/directory_lock.h"

#include <windows.h>

#include "platform/path_style.h"
#include "platform/win32/error_map.h"

namespace platform {

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
  if (this != &other) {
    Release();
    handle_ = other.handle_;
    other.handle_ = kNoHandle;
  }
  return *this;
}

// A handle that shares nothing refuses every other open of the file with a sharing violation, and
// Windows closes it when the process ends, which deletes the file. While a closed lock file is
// still being deleted, an open fails with access denied; that moment is waited out briefly.
Result<DirectoryLock> DirectoryLock::Take(const std::string& directory) {
  const DWORD found = ::GetFileAttributesA(directory.c_str());
  if (found == INVALID_FILE_ATTRIBUTES) return Status::Failure(win32::LastErrorCode());
  if ((found & FILE_ATTRIBUTE_DIRECTORY) == 0) return Status::Failure(kPathNotFound);
  const std::string path = directory + NativeSeparator() + kDirectoryLockName;
  int code = kOk;
  for (int attempt = 0; attempt < 20; ++attempt) {
    const HANDLE file =
        ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) return DirectoryLock(reinterpret_cast<std::intptr_t>(file));
    code = win32::LastErrorCode();
    if (code != kAccessDenied) break;
    ::Sleep(5);
  }
  return Status::Failure(code);
}

void DirectoryLock::Release() noexcept {
  if (handle_ == kNoHandle) return;
  ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kNoHandle;
}

}  // namespace platform
