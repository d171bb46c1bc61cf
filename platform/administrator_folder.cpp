/*
 * Tells whether a path is, or lies under, one of a list of folders by comparing bytes after
 * folding them: under the Windows style '/' counts as '\' and ASCII capitals count as lower case.
 */
#include "platform/administrator_folder.h"

namespace platform {

namespace {

char Folded(char c, PathStyle style) {
  if (style == PathStyle::kWindows) {
    if (c == '/') return '\\';
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  }
  return c;
}

bool StartsWithFolded(std::string_view path, std::string_view folder, PathStyle style) {
  if (path.size() < folder.size()) return false;
  for (std::size_t i = 0; i < folder.size(); ++i)
    if (Folded(path[i], style) != Folded(folder[i], style)) return false;
  return true;
}

}  // namespace

bool LiesInAnyOf(std::string_view path, const std::vector<std::string>& folders, PathStyle style) {
  const char separator = SeparatorOf(style);
  for (std::string_view folder : folders) {
    while (folder.size() > 1 && Folded(folder.back(), style) == separator) folder.remove_suffix(1);
    if (folder.empty() || !StartsWithFolded(path, folder, style)) continue;
    // The match must end where a name ends: under POSIX, folder "/opt" takes "/opt" and "/opt/x"
    // but not "/optx", and a folder left as a lone separator takes every path that begins with it.
    if (path.size() == folder.size() || Folded(path[folder.size()], style) == separator ||
        Folded(folder.back(), style) == separator)
      return true;
  }
  return false;
}

}  // namespace platform
