#pragma once

#include <string>
#include <string_view>

namespace platform::win32 {

// A text that mixes UTF-8 and bytes of `code_page`, on its way into the Win32 calls that take
// UTF-16: every well-formed UTF-8 sequence is read as UTF-8 and every other byte as a character
// of `code_page`, a lead byte together with the byte after it. (Bytes of the code page that happen
// to form a UTF-8 sequence, such as "Ã©", are read as that sequence.) The program's messages are
// not such texts: they are in the ANSI code page throughout (WideFromSystemText); this reading is
// left for bytes that the code page itself cannot read.
std::wstring WideFromProgramText(std::string_view text, unsigned code_page);

// A text of `code_page` alone, such as a path the system gave or a message of the program: no part
// of it is taken for UTF-8, so that a double-byte path whose bytes happen to form a UTF-8 sequence
// ("\xCF\xB7" in code page 936) reads as the characters it names.
std::wstring WideFromSystemText(std::string_view text, unsigned code_page);

// A UTF-16 text in a code page, a character the code page lacks becoming its nearest one or "?".
std::string TextInCodePage(std::wstring_view wide, unsigned code_page);

// The length of the well-formed UTF-8 sequence of two to four bytes at the start of `text`, or 0
// when there is none there.
std::size_t Utf8SequenceLength(std::string_view text);

}  // namespace platform::win32
