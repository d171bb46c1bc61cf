/*
 * Converts between byte text and the UTF-16 that wide Win32 calls take. WideFromSystemText reads a
 * text wholly in one code page. If MultiByteToWideChar gives no count for it, it falls back to
 * WideFromProgramText. That function walks the bytes one unit at a time: ASCII as it stands, a
 * well-formed UTF-8 sequence (found by Utf8SequenceLength) as UTF-8, and any other byte as one or
 * two bytes of the code page. TextInCodePage converts the other way.
 */
#include "platform/win32/program_text.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <iterator>

namespace platform::win32 {

namespace {

// True for a byte of the form 10xxxxxx, the only form a trailing UTF-8 byte takes.
bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// A unit that fails to decode becomes a single '?', so the walk still moves past all of its bytes.
void AppendDecoded(std::wstring& wide, unsigned code_page, DWORD flags, std::string_view bytes) {
  wchar_t decoded[4];
  const int count = ::MultiByteToWideChar(code_page, flags, bytes.data(), static_cast<int>(bytes.size()),
                                          decoded, static_cast<int>(std::size(decoded)));
  if (count > 0) {
    wide.append(decoded, static_cast<std::size_t>(count));
  } else {
    wide.push_back(L'?');
  }
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  // The range the second byte must lie in, which rules out overlong forms, surrogates and code
  // points above U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // Example: E0 A0 80 passes as U+0800. E0 80 80 is overlong and ED A0 80 is a surrogate, and both
  // fail the second-byte check.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // C0, C1, F5 to FF and a lone continuation byte never start a sequence.
    return 0;
  }
  // A sequence cut short by the end of the text counts as none.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!IsContinuation(byte(i))) return 0;
  }
  return length;
}

std::wstring WideFromSystemText(std::string_view text, unsigned code_page) {
  if (text.empty()) return {};
  // A text longer than INT_MAX is cut to what the call can take.
  const int size = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
  const int count = ::MultiByteToWideChar(code_page, 0, text.data(), size, nullptr, 0);
  // With no count from the code page, the mixed reading still gives a result instead of an empty
  // text.
  if (count <= 0) return WideFromProgramText(text, code_page);
  std::wstring wide(static_cast<std::size_t>(count), L'\0');
  ::MultiByteToWideChar(code_page, 0, text.data(), size, wide.data(), count);
  return wide;
}

std::wstring WideFromProgramText(std::string_view text, unsigned code_page) {
  std::wstring wide;
  wide.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      wide.push_back(static_cast<wchar_t>(byte));
      ++at;
      continue;
    }
    if (const std::size_t length = Utf8SequenceLength(text.substr(at)); length > 0) {
      AppendDecoded(wide, CP_UTF8, MB_ERR_INVALID_CHARS, text.substr(at, length));
      at += length;
      continue;
    }
    // A lead byte of the code page takes the next byte with it, unless it is the text's last byte.
    const std::size_t length = ::IsDBCSLeadByteEx(code_page, byte) && at + 1 < text.size() ? 2 : 1;
    AppendDecoded(wide, code_page, 0, text.substr(at, length));
    at += length;
  }
  return wide;
}

std::string TextInCodePage(std::wstring_view wide, unsigned code_page) {
  if (wide.empty()) return std::string();
  // A quarter of INT_MAX leaves room for a byte count of several bytes per wide character.
  const int size = static_cast<int>(std::min<std::size_t>(wide.size(), INT_MAX / 4));
  const int needed = ::WideCharToMultiByte(code_page, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  // A text the call cannot convert comes back empty.
  if (needed <= 0) return std::string();
  std::string text(static_cast<std::size_t>(needed), '\0');
  ::WideCharToMultiByte(code_page, 0, wide.data(), size, text.data(), needed, nullptr, nullptr);
  return text;
}

}  // namespace platform::win32
