#include "platform/result.h"

#include "platform/system_error.h"

#include <cstdio>
#include <cstdlib>

namespace platform::detail {

void BrokenRule(const char* rule) {
  std::fprintf(stderr, "platform: broken rule: %s\n", rule);
  std::fflush(stderr);
  std::abort();
}

}  // namespace platform::detail

namespace platform {

// Linux's numbers, written out: the table is also there for a build on another system. The codes
// that are the platform layer's own verdicts (kSharingViolation for a file another handle holds,
// kGeneralFailure for a call that named no reason) have no errno behind them and stay.
int LinuxNumberOf(int code) {
  switch (code) {
    case kNotSameDevice:
      return 18;  // EXDEV
    case kFileExists:
    case kAlreadyExists:
      return 17;  // EEXIST
    case kDirectoryNotEmpty:
      return 39;  // ENOTEMPTY
    case kNotADirectory:
      return 20;  // ENOTDIR
    case kIoDeviceError:
      return 5;  // EIO
    case kCancelled:
      return 125;  // ECANCELED
    case kInterrupted:
      return 4;  // EINTR
    default:
      return code;
  }
}

}  // namespace platform
