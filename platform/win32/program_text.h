#pragma once

#include <string>
#include <string_view>

namespace platform::win32 {

// The program's texts on their way into the Win32 calls that take UTF-16. A message is UTF-8, but
// it may carry paths, which are bytes of the ANSI code page ("Datei nicht gefunden: C:\Übung");
// so every well-formed UTF-8 sequence is read as UTF-8 and every other byte as a character of
// `code_page`, a lead byte together with the byte after it. (Bytes of the ANSI code page that
// happen to form a UTF-8 sequence, such as "Ã©", are read as that sequence.)
std::wstring WideFromProgramText(std::string_view text, unsigned code_page);

// A text of `code_page` alone, such as a path the system gave: no part of it is taken for UTF-8,
// so that a double-byte path whose bytes happen to form a UTF-8 sequence ("\xCF\xB7" in code
// page 936) reads as the characters it names.
std::wstring WideFromSystemText(std::string_view text, unsigned code_page);

// A UTF-16 text in a code page, a character the code page lacks becoming its nearest one or "?".
std::string TextInCodePage(std::wstring_view wide, unsigned code_page);

// The length of the well-formed UTF-8 sequence of two to four bytes at the start of `text`, or 0
// when there is none there.
std::size_t Utf8SequenceLength(std::string_view text);

}  // namespace platform::win32
