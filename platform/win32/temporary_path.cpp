/*
 * Names the temporary file that stands in for a target until it is moved over it, in the target's
 * own directory. Example: "C:\data\a.txt" gives "C:\data\.a.txt.dorvane-tmp".
 */
#include "platform/win32/temporary_path.h"

namespace platform::win32 {

namespace {

// Index just past the last "\", "/" or ":", or 0 for a bare name. A target ending in a separator
// gives its own size.
std::size_t NameStart(const std::string& target) {
  const auto separator = target.find_last_of("\\/:");
  return separator == std::string::npos ? 0 : separator + 1;
}

constexpr std::size_t kLongestPath = 259;

}  // namespace

std::string TemporaryPathBeside(const std::string& target) {
  const std::size_t name_start = NameStart(target);
  return target.substr(0, name_start) + "." + target.substr(name_start) + ".dorvane-tmp";
}

std::string TemporaryPathThatFits(const std::string& target) {
  std::string usual = TemporaryPathBeside(target);
  const std::size_t name_start = NameStart(target);
  // An empty name, or a target already past the limit, keeps the usual name.
  if (usual.size() <= kLongestPath || target.size() > kLongestPath || name_start == target.size())
    return usual;
  return target.substr(0, name_start) + "~" + target.substr(name_start, target.size() - name_start - 1);
}

}  // namespace platform::win32
