#include "platform/win32/temporary_path.h"

namespace platform::win32 {

std::string TemporaryPathBeside(const std::string& target) {
  const auto separator = target.find_last_of("\\/:");
  const std::size_t name_start = separator == std::string::npos ? 0 : separator + 1;
  return target.substr(0, name_start) + "." + target.substr(name_start) + ".dorvane-tmp";
}

}  // namespace platform::win32
