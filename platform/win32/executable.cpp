#include "platform/executable.h"

#include <windows.h>

#include "platform/win32/error_map.h"

namespace platform {

Result<std::string> ExecutablePath() {
  std::string buffer(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return Status::Failure(win32::LastErrorCode());
    // A path that filled the whole buffer was cut (Windows XP does not even say so).
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace platform
