#include "platform/real_path.h"

#include <windows.h>

#include "platform/win32/error_map.h"

namespace platform {

Result<std::string> RealPathOf(const std::string& path) {
  std::string full(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = ::GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return Status::Failure(win32::LastErrorCode());
    if (length < full.size()) {
      full.resize(length);
      break;
    }
    full.assign(length, '\0');
  }
  if (::GetFileAttributesA(full.c_str()) == INVALID_FILE_ATTRIBUTES) return Status::Failure(win32::LastErrorCode());
  // The long form of each short (8.3) name, so that both spellings of a folder come out alike.
  std::string long_form(full.size() + MAX_PATH, '\0');
  const DWORD length =
      ::GetLongPathNameA(full.c_str(), long_form.data(), static_cast<DWORD>(long_form.size()));
  if (length == 0 || length >= long_form.size()) return full;
  long_form.resize(length);
  return long_form;
}

}  // namespace platform
