#include "platform/console.h"

#include <windows.h>

#include "platform/win32/program_text.h"

namespace platform {

namespace {

// A program without a console has no console code page; cmd.exe reads what it gets from a pipe in
// the OEM code page then.
UINT ConsoleCodePage() {
  const UINT code_page = ::GetConsoleOutputCP();
  return code_page != 0 ? code_page : ::GetOEMCP();
}

}  // namespace

std::string ConsoleText(std::string_view text) {
  return win32::TextInCodePage(win32::WideFromSystemText(text, ::GetACP()), ConsoleCodePage());
}

std::string ConsoleTextOfSystemText(std::string_view text) {
  return win32::TextInCodePage(win32::WideFromSystemText(text, ::GetACP()), ConsoleCodePage());
}

}  // namespace platform
