#pragma once

#include <vector>

// A seam for tests only: makes a chosen call of the platform layer fail, or ends the process there,
// so that the tests can show what the store leaves behind when a disk fills up, a file is taken by
// another program, or the process dies at that very moment.
//
// Each platform call that the store relies on begins with Injected(its kind). Only a build that
// defines DORVANE_FAULT_INJECTION (the sanitizer build) has the seam; in every other build
// Injected is a constant 0 that the compiler removes, so the programs that ship have no seam and
// read nothing for it.

namespace platform::fault {

// The platform calls that can be made to fail, one kind for each. A failure at a call's entry is
// the failure its contract describes: nothing done, the code returned.
enum class Call {
  kOpenRead,         // FileReader::Open
  kRead,             // FileReader::Read
  kOpenWrite,        // FileWriter::Open
  kWrite,            // FileWriter::Write
  kCommit,           // FileWriter::Commit
  kAttributes,       // AttributesOf
  kCopy,             // CopyFileTo, CopyFileToFreePlace
  kDelete,           // RemoveFile, RemoveLeftovers
  kMove,             // MoveFileTo, MoveFolderOrLinkTo
  kMakeDirectory,    // MakeDirectory
  kRemoveDirectory,  // RemoveEmptyDirectory
  kSearch,           // DirectorySearch::Begin, DirectorySearch::Next
  kStatus,           // StatusOf
  kSetReadOnly,      // SetReadOnly
};
inline constexpr int kCallKinds = 14;

// The failures a test can choose, each reported with the code its platform maps it to.
enum class Error {
  kDiskFull,          // ENOSPC; ERROR_DISK_FULL
  kIoError,           // EIO; ERROR_IO_DEVICE
  kAccessDenied,      // EACCES; ERROR_ACCESS_DENIED
  kSharingViolation,  // a lock held by another handle; ERROR_SHARING_VIOLATION
};

#ifdef DORVANE_FAULT_INJECTION

// 0, or the code with which the call must fail now. Counts the call.
int Injected(Call call);

// What the next calls meet, counted from the latest Reset. The count starts at 1.
void FailNth(Call call, long nth, Error error);  // the nth call of that kind fails, once
void FailFrom(long nth, Error error);            // the nth call of any kind fails, and every later one

// Forgets what was armed and sets every count to 0.
void Reset();

long Calls(Call call);  // calls of a kind since the latest Reset
long AllCalls();        // calls of every kind since the latest Reset
// The number among the calls of its kind of each call since the latest Reset, in order: where the
// nth call of a kind stands among all calls.
struct Made {
  Call call;
  long nth;
};
const std::vector<Made>& CallsInOrder();

// The code a platform reports for a chosen failure.
int CodeOf(Error error);

// A process started with DORVANE_FAULT_KILL_AT=n in its environment is killed at the entry of
// its nth platform call (of any kind), as by kill -9 from outside. One started with
// DORVANE_FAULT_COUNT_FILE=path writes the number of platform calls it made to that file when it
// ends normally. These are read once, by the first call.
inline constexpr const char* kKillAtVariable = "DORVANE_FAULT_KILL_AT";
inline constexpr const char* kCountFileVariable = "DORVANE_FAULT_COUNT_FILE";

// Ends the process at once, leaving everything as it stands (implemented per platform).
[[noreturn]] void DieNow();

#else

constexpr int Injected(Call) {
  return 0;
}

#endif

}  // namespace platform::fault
