#include "platform/posix/errno_map.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/path.h"
#include "platform/result.h"
#include "platform/system_error.h"

namespace platform::posix {

int MapErrno(int error) {
  switch (error) {
    case 0:
      return kGeneralFailure;
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return kAccessDenied;
    // The codes of the calls whose Windows meaning is part of their contract: a move or a new
    // directory that meets an existing entry, a directory that is not empty, another volume.
    case EEXIST:
      return kAlreadyExists;
    case ENOTEMPTY:
      return kDirectoryNotEmpty;
    case EXDEV:
      return kNotSameDevice;
    case EINTR:
      return kInterrupted;
    case EIO:
      // EIO is 5 on Linux, which is the code of a refused access; report it as the device error
      // that Windows gives for the same failure.
      return kIoDeviceError;
    default:
      return error;
  }
}

int MapErrno(int error, const std::string& path) {
  if (error != ENOENT) return MapErrno(error);
  struct stat parent {};
  const bool directory_exists =
      ::stat(ParentDirectoryOf(path).c_str(), &parent) == 0 && S_ISDIR(parent.st_mode);
  return directory_exists ? kFileNotFound : kPathNotFound;
}

}  // namespace platform::posix

namespace platform {

int CodeOfSystemError(std::uint32_t number) {
  return posix::MapErrno(static_cast<int>(number));
}

int SystemNumberOf(int code) {
  return LinuxNumberOf(code);
}

}  // namespace platform
