#include "platform/places.h"

#include <algorithm>
#include <array>

namespace platform {

PlaceKind PlaceKindOfDriveType(unsigned type) {
  switch (type) {
    case drive_types::kRemovable:
      return PlaceKind::kRemovable;
    case drive_types::kFixed:
      return PlaceKind::kFixed;
    case drive_types::kRemote:
      return PlaceKind::kNetwork;
    case drive_types::kCdRom:
      return PlaceKind::kCdRom;
    case drive_types::kRamDisk:
      return PlaceKind::kRamDisk;
    default:
      return PlaceKind::kDrive;
  }
}

namespace {

// The file systems that are the kernel's views of itself, never a user's files.
constexpr std::array<std::string_view, 22> kSystemTypes = {
    "proc",    "sysfs",    "devtmpfs",  "devpts",      "cgroup",     "cgroup2", "securityfs", "debugfs",
    "tracefs", "configfs", "fusectl",   "pstore",      "bpf",        "mqueue",  "hugetlbfs",  "autofs",
    "nsfs",    "efivarfs", "selinuxfs", "binfmt_misc", "rpc_pipefs", "ramfs"};

// Where the system keeps what it mounts for itself; /etc and /usr hold the single files and system
// parts that containers bind into place (/etc/hosts).
constexpr std::array<std::string_view, 8> kSystemTrees = {"/proc", "/sys",  "/dev", "/run",
                                                          "/boot", "/snap", "/etc", "/usr"};

bool IsUnder(std::string_view path, std::string_view tree) {
  return path == tree || (path.size() > tree.size() && path.starts_with(tree) && path[tree.size()] == '/');
}

bool IsSystemMount(std::string_view point, std::string_view type) {
  if (std::find(kSystemTypes.begin(), kSystemTypes.end(), type) != kSystemTypes.end()) return true;
  // A snap package's image, wherever it is mounted.
  if (type == "squashfs" && point.find("/snap") != std::string_view::npos) return true;
  if (IsUnder(point, "/run/media") && point != "/run/media") return false;
  return std::any_of(kSystemTrees.begin(), kSystemTrees.end(),
                     [&](std::string_view tree) { return IsUnder(point, tree); });
}

bool IsOctalDigit(char c) {
  return c >= '0' && c <= '7';
}

// A field of the table with its octal escapes ("\040" a blank) written out.
std::string Unescaped(std::string_view field) {
  std::string text;
  text.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && IsOctalDigit(field[i + 1]) &&
        IsOctalDigit(field[i + 2]) && IsOctalDigit(field[i + 3])) {
      text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
      continue;
    }
    text += field[i];
  }
  return text;
}

// The fields of a line, split at blanks and tabs.
std::vector<std::string_view> FieldsOf(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t begin = line.find_first_not_of(" \t", at);
    if (begin == std::string_view::npos) break;
    const std::size_t end = std::min(line.find_first_of(" \t", begin), line.size());
    fields.push_back(line.substr(begin, end - begin));
    at = end;
  }
  return fields;
}

}  // namespace

std::vector<Place> PlacesOfMountTable(const std::string& home, std::string_view table) {
  std::vector<Place> places;
  if (!home.empty()) places.push_back({home, PlaceKind::kHome});
  while (!table.empty()) {
    const std::size_t end = std::min(table.find('\n'), table.size());
    const auto fields = FieldsOf(table.substr(0, end));
    table.remove_prefix(std::min(end + 1, table.size()));
    if (fields.size() < 3) continue;
    std::string point = Unescaped(fields[1]);
    if (point.empty() || point.front() != '/' || IsSystemMount(point, fields[2])) continue;
    const bool listed = std::any_of(places.begin(), places.end(),
                                    [&](const Place& place) { return place.directory == point; });
    if (!listed) places.push_back({std::move(point), PlaceKind::kMount});
  }
  return places;
}

}  // namespace platform
