#include "store/messages.h"

namespace messages {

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

std::string Format(const char* format, std::initializer_list<std::string> arguments) {
  std::string text;
  auto next = arguments.begin();
  for (const char* p = format; *p != '\0'; ++p) {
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
