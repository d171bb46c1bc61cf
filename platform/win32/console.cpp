#include "platform/console.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/win32/program_text.h"

namespace platform {

bool WriteToConsole(StandardStream stream, std::string_view text) {
  const HANDLE handle = ::GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  // A file or a pipe has no console mode.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) return false;
  const std::wstring wide = win32::WideFromSystemText(text, ::GetACP());
  std::size_t at = 0;
  while (at < wide.size()) {
    // The console takes a limited amount at once; a write it takes only in part goes on.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 8192));
    DWORD written = 0;
    if (!::WriteConsoleW(handle, wide.data() + at, chunk, &written, nullptr) || written == 0) break;
    at += written;
  }
  return true;
}

}  // namespace platform
