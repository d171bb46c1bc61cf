#include "ui/win32/win32_error.h"

#include <windows.h>

namespace {

// The system's text for a code, in the user's language and the ANSI code page, without its line
// break; the bare number when the system has none.
std::string SystemText(std::uint32_t code) {
  char* text = nullptr;
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 && text != nullptr ? std::string(text, length) : std::to_string(code);
  if (text != nullptr) ::LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' ||
                              message.back() == '.')) {
    message.pop_back();
  }
  return message;
}

}  // namespace

EWin32Error::EWin32Error(const char* call, std::uint32_t code)
    : Exception(std::string(call) + ": " + SystemText(code)), code_(code) {}

void RaiseLastWin32Error(const char* call) {
  const DWORD code = ::GetLastError();
  // A failure that left no code behind still fails.
  throw EWin32Error(call, code == ERROR_SUCCESS ? ERROR_GEN_FAILURE : code);
}
