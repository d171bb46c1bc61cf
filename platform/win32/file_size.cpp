/*
 * Reads a file's size by path, from its attribute data, without opening the file.
 */
#include <windows.h>

#include "platform/file_system.h"
#include "platform/win32/error_map.h"

namespace platform {

Result<std::uint64_t> FileSizeOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
    return Status::Failure(win32::LastErrorCode());
  }
  // The two 32-bit halves join: high 1 and low 5 give 4294967301.
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace platform
