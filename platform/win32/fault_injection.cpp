/*
 * Maps injected fault kinds to Windows failure codes and ends the process at once for a simulated
 * crash.
 */
#include "platform/fault_injection.h"

#include <windows.h>

#include "platform/result.h"

namespace platform::fault {

int CodeOf(Error error) {
  switch (error) {
    case Error::kDiskFull:
      return ERROR_DISK_FULL;
    case Error::kIoError:
      return kIoDeviceError;
    case Error::kAccessDenied:
      return kAccessDenied;
    case Error::kSharingViolation:
      break;
  }
  // kSharingViolation, and any value outside the enumeration, give the sharing-violation code.
  return kSharingViolation;
}

void DieNow() {
  ::TerminateProcess(::GetCurrentProcess(), 137);
  ::ExitProcess(137);  // not reached
}

}  // namespace platform::fault
