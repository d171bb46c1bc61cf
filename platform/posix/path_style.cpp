/*
 * Names the POSIX path style as this platform's native one.
 */
#include "platform/path_style.h"

namespace platform {

PathStyle NativePathStyle() {
  return PathStyle::kPosix;
}

}  // namespace platform
