/*
 * Converts text between the ANSI code page and UTF-16, and from UTF-16 to UTF-8. It also creates
 * directories and files through the "A" calls, so their names are read as code-page bytes.
 */
#include "tests/support/win32/ansi_text.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace test {

std::wstring AnsiWide(const std::string& ansi) {
  // One ANSI byte gives at most one UTF-16 unit, so ansi.size() is room enough. The result is cut
  // to the count returned, and a failure returns 0, which gives an empty string.
  std::wstring wide(ansi.size(), L'\0');
  wide.resize(::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(),
                                    static_cast<int>(wide.size())));
  return wide;
}

std::string Ansi(const std::wstring& wide) {
  // Two bytes per unit covers double-byte code pages.
  std::string ansi(2 * wide.size(), '\0');
  ansi.resize(::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), ansi.data(),
                                    static_cast<int>(ansi.size()), nullptr, nullptr));
  return ansi;
}

std::string Utf8(const std::wstring& wide) {
  // Four bytes per unit is more than any UTF-16 unit needs in UTF-8.
  std::string utf8(4 * wide.size(), '\0');
  utf8.resize(::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                                    static_cast<int>(utf8.size()), nullptr, nullptr));
  return utf8;
}

void MakeAnsiDirectory(const std::string& path) {
  ASSERT_TRUE(::CreateDirectoryA(path.c_str(), nullptr)) << path << ": " << ::GetLastError();
}

void WriteAnsiFile(const std::string& path, const std::string& bytes) {
  // Share mode 0 keeps others out while the file is being written, and CREATE_ALWAYS empties an
  // existing file.
  const HANDLE file =
      ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // On failure ASSERT_NE returns from this function before anything is written.
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path << ": " << ::GetLastError();
  DWORD written = 0;
  EXPECT_TRUE(::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  ::CloseHandle(file);
}

}  // namespace test
