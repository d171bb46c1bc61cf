#include "platform/result.h"

#include <cstdio>
#include <cstdlib>

namespace platform::detail {

void BrokenRule(const char* rule) {
  std::fprintf(stderr, "platform: broken rule: %s\n", rule);
  std::fflush(stderr);
  std::abort();
}

}  // namespace platform::detail
