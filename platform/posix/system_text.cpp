/*
 * Gives UTF-8 text back unchanged, byte for byte, as the system text.
 */
#include "platform/system_text.h"

namespace platform {

std::string SystemTextOf(std::string_view utf8) {
  return std::string(utf8);
}

}  // namespace platform
