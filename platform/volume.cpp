/*
 * Derives a volume's case rules from its Windows file system flags; sensitivity implies
 * preservation.
 */
#include "platform/volume.h"

namespace platform {

VolumeCase VolumeCaseOfFlags(std::uint32_t flags) {
  const bool sensitive = (flags & volume_flags::kCaseSensitiveSearch) != 0;
  // Flags 0x1 give both true, 0x2 gives insensitive but preserving, and 0 gives both false.
  return VolumeCase{.case_sensitive = sensitive,
                    .case_preserving = sensitive || (flags & volume_flags::kCasePreservedNames) != 0};
}

}  // namespace platform
