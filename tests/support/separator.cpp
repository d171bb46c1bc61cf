/*
 * Wraps the platform layer's native separator in a one-character string.
 */
#include "tests/support/separator.h"

#include "platform/path_style.h"

namespace test {

std::string Sep() {
  return std::string(1, platform::NativeSeparator());
}

}  // namespace test
