#include "platform/path.h"

#include <cstdint>

namespace platform {

namespace {

constexpr std::string_view kEnding = ".dorvane-tmp";
constexpr std::size_t kLongestPosixName = 255;    // bytes in one name, on every file system Linux uses
constexpr std::size_t kLongestWindowsPath = 259;  // characters that the ANSI calls take

// Where the name begins that the system makes for a path: behind the last character it reads as
// the end of the directory part.
std::size_t SystemNameStart(std::string_view path, PathStyle style, const LeadByteTable& lead_bytes) {
  const std::string_view ends = style == PathStyle::kWindows ? "\\/:" : "/";
  const auto end = LastSeparatorAt(path, ends, lead_bytes);
  return end == std::string_view::npos ? 0 : end + 1;
}

// FNV-1a of the whole name, so that two long names that begin alike get temporary names of their own.
std::string Digest(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const unsigned char c : name) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) text[static_cast<std::size_t>(i)] = kHex[hash & 15];
  return text;
}

std::string PosixTemporaryPath(std::string_view target, const LeadByteTable& lead_bytes) {
  const std::size_t name_start = SystemNameStart(target, PathStyle::kPosix, lead_bytes);
  const std::string directory(target.substr(0, name_start));
  const std::string_view name = target.substr(name_start);
  if (1 + name.size() + kEnding.size() <= kLongestPosixName)
    return directory + "." + std::string(name) + std::string(kEnding);
  // A name too long for the usual form keeps as much of its beginning as fits, cut where a UTF-8
  // character begins, then "~" and the digest of the whole name.
  const std::string digest = Digest(name);
  std::size_t kept = kLongestPosixName - 1 - 1 - digest.size() - kEnding.size();
  while (kept > 0 && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) --kept;
  return directory + "." + std::string(name.substr(0, kept)) + "~" + digest + std::string(kEnding);
}

std::string WindowsTemporaryPath(std::string_view target, const LeadByteTable& lead_bytes) {
  const std::size_t name_start = SystemNameStart(target, PathStyle::kWindows, lead_bytes);
  const std::string directory(target.substr(0, name_start));
  const std::string_view name = target.substr(name_start);
  std::string usual = directory + "." + std::string(name) + std::string(kEnding);
  if (usual.size() <= kLongestWindowsPath || target.size() > kLongestWindowsPath || name.empty())
    return usual;
  // A name of tildes alone would be its own stand-in; "-" stands first in its place then.
  const std::string_view kept = name.substr(0, name.size() - 1);
  const bool only_tildes = name.find_first_not_of('~') == std::string_view::npos;
  return directory + (only_tildes ? "-" : "~") + std::string(kept);
}

}  // namespace

std::size_t LastSeparatorAt(std::string_view path, std::string_view separators,
                            const LeadByteTable& lead_bytes) {
  std::size_t last = std::string_view::npos;
  for (std::size_t at = 0; at < path.size(); ++at) {
    if (lead_bytes.IsLeadByte(static_cast<unsigned char>(path[at])) && at + 1 < path.size()) {
      ++at;
      continue;
    }
    if (separators.find(path[at]) != std::string_view::npos) last = at;
  }
  return last;
}

std::string FileNameOf(std::string_view path, PathStyle style, const LeadByteTable& lead_bytes) {
  const char own[] = {SeparatorOf(style)};
  const auto separator = LastSeparatorAt(path, std::string_view(own, 1), lead_bytes);
  return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

std::string ParentDirectoryOf(std::string_view path, PathStyle style, const LeadByteTable& lead_bytes) {
  const char own[] = {SeparatorOf(style)};
  const auto separator = LastSeparatorAt(path, std::string_view(own, 1), lead_bytes);
  if (separator == std::string_view::npos) return ".";
  const bool of_root = separator == 0 || (style == PathStyle::kWindows && separator == 2 && path[1] == ':');
  return std::string(path.substr(0, of_root ? separator + 1 : separator));
}

std::string TemporaryPathBeside(std::string_view target, PathStyle style, const LeadByteTable& lead_bytes) {
  return style == PathStyle::kWindows ? WindowsTemporaryPath(target, lead_bytes)
                                      : PosixTemporaryPath(target, lead_bytes);
}

bool IsLeftoverName(std::string_view name, PathStyle style) {
  if (name.size() <= 1 + kEnding.size() || name.front() != '.' || !name.ends_with(kEnding)) return false;
  if (style == PathStyle::kWindows) return name.find_first_of("\\/:") == std::string_view::npos;
  return name.size() <= kLongestPosixName && name.find('/') == std::string_view::npos;
}

std::optional<std::string> LeftoverPathBeside(std::string_view target, PathStyle style,
                                              const LeadByteTable& lead_bytes) {
  std::string temporary = TemporaryPathBeside(target, style, lead_bytes);
  const std::string_view name =
      std::string_view(temporary).substr(SystemNameStart(temporary, style, lead_bytes));
  if (!IsLeftoverName(name, style)) return std::nullopt;
  return temporary;
}

}  // namespace platform
