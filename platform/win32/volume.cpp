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

CopyRoom::CopyRoom(const std::string& directory) {
  char root[MAX_PATH + 1] = {};
  DWORD sectors_per_cluster = 0;
  DWORD bytes_per_sector = 0;
  DWORD free_clusters = 0;
  DWORD clusters = 0;
  if (::GetVolumePathNameA(directory.c_str(), root, sizeof root) &&
      ::GetDiskFreeSpaceA(root, &sectors_per_cluster, &bytes_per_sector, &free_clusters, &clusters)) {
    unit_ = static_cast<std::uint64_t>(sectors_per_cluster) * bytes_per_sector;
  }
}

Result<CopyRoom::Need> CopyRoom::Of(const std::string& source) const {
  const auto size = FileSizeOf(source);
  if (!size) return Status::Failure(size.code());
  return Need{.bytes = *size};
}

}  // namespace platform
