#include "platform/administrator_folder.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool OnlyAdministratorsMayChange(const std::string& directory) {
  struct stat status {};
  if (::stat(directory.c_str(), &status) != 0) return false;
  // Root itself is refused only by what no rights lift (a read-only mount, an immutable folder).
  return status.st_uid == 0 && ::geteuid() != 0 && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace platform
