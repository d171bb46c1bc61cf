#include "platform/file_system.h"

#include <windows.h>

#include "platform/win32/error_map.h"

namespace platform {

bool FileExists(const std::string& path) {
  WIN32_FIND_DATAA data{};
  const HANDLE found = ::FindFirstFileA(path.c_str(), &data);
  if (found == INVALID_HANDLE_VALUE) return false;
  ::FindClose(found);
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

namespace {

// Windows refuses to copy over a read-only file, and over a hidden or a system file unless the
// source carries the same attribute (the copy creates the target anew with the source's
// attributes). Wine leaves the read-only rule to the Unix permissions, which root passes, and
// copies over hidden and system files, so the rule is checked here before the copy.
// A source that cannot be read is left to the copy, which reports it first.
bool CopyWouldBeRefused(const std::string& source, const std::string& target) {
  const DWORD copied = ::GetFileAttributesA(source.c_str());
  if (copied == INVALID_FILE_ATTRIBUTES) return false;
  const DWORD existing = ::GetFileAttributesA(target.c_str());
  if (existing == INVALID_FILE_ATTRIBUTES || (existing & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
  if ((existing & FILE_ATTRIBUTE_READONLY) != 0) return true;
  return (existing & ~copied & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
}

}  // namespace

// The last argument false lets the copy replace a file that stands at the target.
Status CopyFileTo(const std::string& source, const std::string& target) {
  if (CopyWouldBeRefused(source, target)) return Status::Failure(kAccessDenied);
  if (::CopyFileA(source.c_str(), target.c_str(), FALSE)) return Status();
  return Status::Failure(win32::LastErrorCode());
}

Status RemoveFile(const std::string& path) {
  if (::DeleteFileA(path.c_str())) return Status();
  return Status::Failure(win32::LastErrorCode());
}

}  // namespace platform
