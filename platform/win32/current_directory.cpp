#include "platform/current_directory.h"

#include <windows.h>

#include "platform/win32/error_map.h"

namespace platform {

Result<std::string> CurrentDirectory() {
  std::string buffer(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = ::GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) return Status::Failure(win32::LastErrorCode());
    // A buffer too small gives the size it needs, the terminating NUL included.
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(length);
  }
}

Status ChangeDirectory(const std::string& path) {
  if (::SetCurrentDirectoryA(path.c_str())) return Status();
  return Status::Failure(win32::LastErrorCode());
}

}  // namespace platform
