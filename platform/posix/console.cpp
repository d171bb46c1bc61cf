#include "platform/console.h"

namespace platform {

// Terminals read UTF-8, and names are bytes that pass through unchanged.
bool WriteToConsole(StandardStream, std::string_view) {
  return false;
}

}  // namespace platform
