#include "platform/system_text.h"

#include <windows.h>

#include <algorithm>
#include <climits>

#include "platform/win32/program_text.h"

namespace platform {

std::string SystemTextOf(std::string_view utf8) {
  // ASCII reads the same in every ANSI code page.
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return std::string(utf8);
  }
  const int size = static_cast<int>(std::min<std::size_t>(utf8.size(), INT_MAX));
  std::wstring wide(utf8.size(), L'\0');
  wide.resize(static_cast<std::size_t>(
      std::max(0, ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), size))));
  // No flags and no default character: the system's own way with a character the code page lacks.
  return win32::TextInCodePage(wide, CP_ACP);
}

}  // namespace platform
