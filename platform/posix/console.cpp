#include "platform/console.h"

namespace platform {

// Terminals read UTF-8, and names are bytes that pass through unchanged.
std::string ConsoleText(std::string_view text) {
  return std::string(text);
}

std::string ConsoleTextOfSystemText(std::string_view text) {
  return std::string(text);
}

}  // namespace platform
