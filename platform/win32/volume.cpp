#include "platform/volume.h"

#include <windows.h>

#include "platform/file_system.h"
#include "platform/win32/error_map.h"

namespace platform {

Result<VolumeCase> VolumeCaseOf(const std::string& directory) {
  // GetVolumePathNameA answers for any text, a missing directory too, so the directory itself is
  // looked at first.
  if (::GetFileAttributesA(directory.c_str()) == INVALID_FILE_ATTRIBUTES) {
    return Status::Failure(win32::LastErrorCode());
  }
  // The root of the volume that holds the directory, with its backslash: "C:\",
  // "\\server\share\", or the folder a volume is mounted in.
  std::string root(directory.size() + MAX_PATH + 1, '\0');
  if (!::GetVolumePathNameA(directory.c_str(), root.data(), static_cast<DWORD>(root.size()))) {
    return Status::Failure(win32::LastErrorCode());
  }
  root.resize(root.find('\0'));
  DWORD flags = 0;
  if (!::GetVolumeInformationA(root.c_str(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0)) {
    return Status::Failure(win32::LastErrorCode());
  }
  return VolumeCaseOfFlags(flags);
}

Result<std::uint64_t> FreeSpaceOf(const std::string& directory) {
  // As above: the directory itself first, so that a missing one fails as everywhere else.
  if (::GetFileAttributesA(directory.c_str()) == INVALID_FILE_ATTRIBUTES) {
    return Status::Failure(win32::LastErrorCode());
  }
  ULARGE_INTEGER free_to_caller{};
  if (!::GetDiskFreeSpaceExA(directory.c_str(), &free_to_caller, nullptr, nullptr))
    return Status::Failure(win32::LastErrorCode());
  return static_cast<std::uint64_t>(free_to_caller.QuadPart);
}

CopyRoom::CopyRoom(const std::string&) {}

Result<CopyRoom::Need> CopyRoom::Of(const std::string& source) const {
  const auto size = FileSizeOf(source);
  if (!size) return Status::Failure(size.code());
  return Need{.bytes = *size};
}

}  // namespace platform
