#pragma once

#include <string>

#include "platform/posix/descriptors.h"
#include "platform/result.h"

namespace platform::posix {

// What GuardExisting found at the path.
enum class Found { kNothing, kEntry };

// Holds the file at `path` against other handles while it is replaced or deleted, the way Windows
// refuses to replace or delete a file that another handle has open. A missing file needs no
// guard; a read-only one or a directory is refused as Windows refuses it (kAccessDenied). A
// symbolic link or a special file is never opened: it is replaced or deleted itself, so nothing
// is ever written through a link. Tells whether anything stands at `path`, or fails with the
// platform code.
Result<Found> GuardExisting(const std::string& path, Descriptors& fds);
// The same for a path where a look has just found a writable regular file: it is opened and held
// without a second look; the open fails where a link or a directory stands there by now.
int GuardFile(const std::string& path, Descriptors& fds);

}  // namespace platform::posix
