#pragma once

#include <string>

#include "platform/result.h"

namespace platform {

// True when the system finds an entry of that path that is not a directory. Never fails: whatever
// cannot be found counts as missing.
bool FileExists(const std::string& path);

// Copies a file to a target path, replacing a file that stands there, and keeps the source's
// attributes and modification time. Fails with kAccessDenied when the target is read-only or a
// directory, and with kSharingViolation while another handle holds the target.
Status CopyFileTo(const std::string& source, const std::string& target);

// Deletes a file. Fails with kFileNotFound or kPathNotFound when it is missing, kAccessDenied when
// it is read-only or a directory, and kSharingViolation while another handle holds it.
Status RemoveFile(const std::string& path);

}  // namespace platform
