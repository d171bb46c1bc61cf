#include "store/messages.h"

#include "platform/system_text.h"

namespace messages {

TMessageText::operator std::string() const {
  return platform::SystemTextOf(utf8_);
}

std::string IoErrorMessage(int code) {
  switch (code) {
    case 2:
      return kFileNotFound;
    case 3:
      return kInvalidFileName;
    case 4:
      return kTooManyOpenFiles;
    case 5:
      return kAccessDenied;
    case 100:
      return kReadPastEnd;
    case 101:
      return kDiskFull;
    case 106:
      return kInvalidNumber;
    default:
      return Format(kIoErrorFormat, {std::to_string(code)});
  }
}

std::string Format(TMessageText format, std::initializer_list<std::string> arguments) {
  // In the system's characters, "%" is still the byte it is in ASCII: no code page of Windows
  // has it as the second byte of a character.
  const std::string pattern = format;
  std::string text;
  auto next = arguments.begin();
  for (const char* p = pattern.c_str(); *p != '\0'; ++p) {
    if (p[0] == '%' && (p[1] == 'd' || p[1] == 's') && next != arguments.end()) {
      text += *next++;
      ++p;
      continue;
    }
    text += *p;
  }
  return text;
}

}  // namespace messages
