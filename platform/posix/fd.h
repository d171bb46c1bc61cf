#pragma once

#include <string>

namespace platform::posix {

// Opens with the flags every handle of the platform layer uses (close-on-exec, and no waiting
// for a FIFO's other end); retries on EINTR. Returns the descriptor or -1 with errno set.
int OpenFd(const std::string& path, int flags, unsigned mode = 0);

// Closes a descriptor and returns the platform code of the outcome.
int CloseFd(int fd);

// Takes a lock on the whole file through its open file description, so that it also conflicts
// with another handle of this same process: shared for a reader, exclusive for a writer. A
// conflict gives kSharingViolation.
int LockWholeFile(int fd, bool exclusive);

// Writes every byte, retrying short writes and EINTR. Returns the platform code.
int WriteAll(int fd, const char* data, std::size_t size, const std::string& path);

// Flushes a directory's entries to the disk, so that a rename inside it survives a power cut.
// Returns the platform code of the open or the flush that failed.
int SyncDirectory(const std::string& directory);

}  // namespace platform::posix
