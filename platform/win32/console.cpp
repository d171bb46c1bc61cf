#include "platform/console.h"

#include <windows.h>

#include "platform/win32/program_text.h"

namespace platform {

std::string ConsoleText(std::string_view text) {
  // A program without a console has no console code page; cmd.exe reads what it gets from a pipe
  // in the OEM code page then.
  UINT code_page = ::GetConsoleOutputCP();
  if (code_page == 0) code_page = ::GetOEMCP();
  return win32::TextInCodePage(win32::WideFromProgramText(text, ::GetACP()), code_page);
}

}  // namespace platform
