#include "store/messages.h"

#include "platform/result.h"
#include "platform/system_error.h"
#include "platform/system_text.h"
#include "store/io_codes.h"

namespace messages {

namespace {

struct TIoMessage {
  int code;
  TMessageText text;
};
// The message table, row by row; any other code takes kIoErrorFormat.
constexpr TIoMessage kIoMessages[] = {
    {platform::kFileNotFound, kFileNotFound},
    {platform::kPathNotFound, kInvalidFileName},
    {platform::kTooManyOpenFiles, kTooManyOpenFiles},
    {platform::kAccessDenied, kAccessDenied},
    {kIoReadPastEnd, kReadPastEnd},
    {kIoDiskFull, kDiskFull},
    {kIoInvalidNumber, kInvalidNumber},
};

}  // namespace

TMessageText::operator std::string() const {
  return platform::SystemTextOf(utf8_);
}

std::string IoErrorMessage(int code) {
  for (const auto& row : kIoMessages) {
    if (row.code == code) return row.text;
  }
  // The number the system gave: a POSIX failure is never shown under a Windows number.
  return Format(kIoErrorFormat, {std::to_string(platform::SystemNumberOf(code))});
}

bool HasIoMessageRow(int code) {
  for (const auto& row : kIoMessages) {
    if (row.code == code) return true;
  }
  return false;
}

std::string Format(TMessageText format, std::initializer_list<std::string> arguments) {
  // In the system's characters, "%" is still the byte it is in ASCII: no code page of Windows
  // has it as the second byte of a character.
  const std::string pattern = format;
  std::string text;
  auto next = arguments.begin();
  for (const char* p = pattern.c_str(); *p != '\0'; ++p) {
    if (p[0] == '%' && (p[1] == 'd' || p[1] == 's') && next != arguments.end()) {
      text += ShortenedForMessage(*next++);
      ++p;
      continue;
    }
    text += *p;
  }
  return text;
}

std::string ShortenedForMessage(std::string_view text) {
  if (text.size() <= kLongestArgument) return std::string(text);
  // In the system's characters: on Windows the message is in the ANSI code page throughout.
  const std::string kEllipsis = TMessageText("\xE2\x80\xA6");  // "…"
  const auto continues = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
  std::size_t head = (kLongestArgument - kEllipsis.size()) / 2;
  std::size_t tail = text.size() - (kLongestArgument - kEllipsis.size() - head);
  // Neither piece may begin or end inside a character of several bytes.
  while (head > 0 && continues(text[head])) --head;
  while (tail < text.size() && continues(text[tail])) ++tail;
  return std::string(text.substr(0, head)).append(kEllipsis).append(text.substr(tail));
}

}  // namespace messages
