/*
 * Builds every path the tool uses inside an FA directory by plain concatenation of directory,
 * separator and name, and takes such paths apart again. The pieces are bare names, paths relative
 * to the FA directory, components split with the system code page's lead bytes in mind, and folder
 * records marked by one trailing separator. BackupPathOf nests a target's relative path under the
 * backup folder, so it depends on RelativePathOf matching the directory prefix exactly as Inside
 * formed it.
 */
#include "store/fa_paths.h"

#include "platform/code_page.h"
#include "platform/path.h"
#include "platform/path_style.h"

namespace {

std::string Inside(const std::string& directory, const std::string& name) {
  return directory + platform::NativeSeparator() + name;
}

}  // namespace

std::string BareName(const std::string& source_path) {
  return platform::FileNameOf(source_path);
}

std::string TargetPath(const std::string& fa_directory, const std::string& source_path) {
  return Inside(fa_directory, BareName(source_path));
}

std::vector<TSourceItem> FlatItems(const std::vector<std::string>& source_list) {
  std::vector<TSourceItem> items;
  items.reserve(source_list.size());
  for (const auto& path : source_list) items.push_back({path, BareName(path)});
  return items;
}

std::string PlacePath(const std::string& fa_directory, const std::string& relative_path) {
  return Inside(fa_directory, relative_path);
}

// The prefix is compared byte for byte: with fa_directory "C:\FA", "C:\FA\sub\x.dll" gives
// "sub\x.dll". "D:\other\x.dll", or "c:\fa\x.dll" in another letter case, falls back to the bare
// name "x.dll". The size test demands at least one byte behind the separator.
std::string RelativePathOf(const std::string& fa_directory, const std::string& place) {
  if (place.size() > fa_directory.size() + 1 && place.compare(0, fa_directory.size(), fa_directory) == 0 &&
      place[fa_directory.size()] == platform::NativeSeparator())
    return place.substr(fa_directory.size() + 1);
  return BareName(place);
}

std::vector<std::string> ComponentsOf(std::string_view relative_path) {
  const platform::LeadByteTable& lead_bytes = platform::SystemLeadBytes();
  std::vector<std::string> components;
  std::size_t begin = 0;
  // "a\b" splits into "a" and "b". A lead byte in the last position has no second byte to skip, so
  // it is compared like any single byte.
  for (std::size_t at = 0; at < relative_path.size(); ++at) {
    // The second byte of a double-byte character is never a separator, whatever its code.
    if (lead_bytes.IsLeadByte(static_cast<unsigned char>(relative_path[at])) && at + 1 < relative_path.size()) {
      ++at;
      continue;
    }
    if (relative_path[at] != platform::NativeSeparator()) continue;
    components.emplace_back(relative_path.substr(begin, at - begin));
    begin = at + 1;
  }
  // Pushed even when empty: an empty path gives one empty component, and a trailing separator
  // gives an empty last one.
  components.emplace_back(relative_path.substr(begin));
  return components;
}

bool IsFolderRecord(std::string_view recorded) {
  return platform::SystemLeadBytes().EndsWithCharacter(recorded, platform::NativeSeparator());
}

std::string FolderRecord(const std::string& folder_path) {
  return folder_path + platform::NativeSeparator();
}

std::string ManifestPath(const std::string& fa_directory) {
  return Inside(fa_directory, kManifestFileName);
}

std::string FingerprintsPath(const std::string& fa_directory) {
  return Inside(fa_directory, kFingerprintFileName);
}

std::string BackupFolderPath(const std::string& fa_directory) {
  return Inside(fa_directory, kBackupFolderName);
}

// With fa_directory "C:\FA", the target "C:\FA\x.dll" waits at "C:\FA" + separator +
// kBackupFolderName + separator + "x.dll".
std::string BackupPathOf(const std::string& fa_directory, const std::string& target_path) {
  return Inside(BackupFolderPath(fa_directory), RelativePathOf(fa_directory, target_path));
}

std::string ChangedFolderPath(const std::string& fa_directory) {
  return Inside(BackupFolderPath(fa_directory), kChangedFolderName);
}
