#include "platform/fault_injection.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/errno_map.h"
#include "platform/result.h"

namespace platform::fault {

int CodeOf(Error error) {
  switch (error) {
    case Error::kDiskFull:
      return posix::MapErrno(ENOSPC);
    case Error::kIoError:
      return posix::MapErrno(EIO);
    case Error::kAccessDenied:
      return posix::MapErrno(EACCES);
    case Error::kSharingViolation:
      break;
  }
  // A lock of another handle, as LockWholeFile reports it.
  return kSharingViolation;
}

void DieNow() {
  ::kill(::getpid(), SIGKILL);
  ::_exit(137);  // not reached
}

}  // namespace platform::fault
