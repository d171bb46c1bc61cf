#pragma once

#include <string>

// Texts and names of the system's ANSI code page in the Windows tests. The fixtures' names are
// bytes of that code page, which only the system's own "A" calls read as such (the C++ library
// takes each byte for a character, a second byte 0x5C for a separator).
namespace test {

std::wstring AnsiWide(const std::string& ansi);
std::string Ansi(const std::wstring& wide);
std::string Utf8(const std::wstring& wide);

void MakeAnsiDirectory(const std::string& path);
void WriteAnsiFile(const std::string& path, const std::string& bytes);

}  // namespace test
