/*
 * Enumerates directory entries through FindFirstFileA and FindNextFileA: Begin opens a search on a
 * pattern and holds its first entry, Next replaces the held entry with the following one, and
 * Close releases the handle. Begin and Next consult fault injection first, so a test can make
 * either fail with a chosen code.
 */
#include "platform/directory_search.h"

#include <windows.h>

#include "platform/fault_injection.h"
#include "platform/win32/error_map.h"

namespace platform {

namespace {

HANDLE Handle(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

DirectoryEntry EntryOf(const WIN32_FIND_DATAA& data) {
  return {data.cFileName, data.dwFileAttributes};
}

}  // namespace

// Windows matches the pattern itself, with its own rules for "*" and "*.*", so the search keeps no
// filter of its own.
Result<DirectorySearch> DirectorySearch::Begin(const std::string& pattern, Detail detail) {
  if (const int code = fault::Injected(fault::Call::kSearch); code != kOk) return Status::Failure(code);
  WIN32_FIND_DATAA data{};
  const HANDLE found = ::FindFirstFileA(pattern.c_str(), &data);
  if (found == INVALID_HANDLE_VALUE) {
    const int code = win32::LastErrorCode();
    // A pattern that matches nothing is reported as a missing file, not as the end of a search.
    return Status::Failure(code == kNoMoreFiles ? kFileNotFound : code);
  }
  DirectorySearch search(reinterpret_cast<std::intptr_t>(found), std::string(), detail);
  search.entry_ = EntryOf(data);
  return search;
}

void DirectorySearch::Close() noexcept {
  // Resetting to kNoHandle makes a second Close do nothing.
  if (handle_ != kNoHandle) ::FindClose(Handle(handle_));
  handle_ = kNoHandle;
}

Status DirectorySearch::Next() {
  if (const int code = fault::Injected(fault::Call::kSearch); code != kOk) return Status::Failure(code);
  WIN32_FIND_DATAA data{};
  // At the directory's end this fails with the end-of-search code, passed unchanged to the caller.
  if (!::FindNextFileA(Handle(handle_), &data)) return Status::Failure(win32::LastErrorCode());
  entry_ = EntryOf(data);
  return Status();
}

}  // namespace platform
