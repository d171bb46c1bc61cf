/*
 * Splits directory texts into roots, names and steps for one path style and code page. PartsOf is
 * the scanner the rest share: from a given offset it cuts a text at separators, steps over
 * double-byte characters whole and drops empty names. SplitRoot finds where a share, drive or
 * slash root ends, and ChainOf and StepsOf build on it. The drive helpers read only a text's first
 * two bytes.
 */
#include "ui/directory_paths.h"

#include <tuple>

#include "source/source_listing.h"

TPathRules TPathRules::Native() {
  return TPathRules(platform::NativePathStyle(), platform::SystemLeadBytes());
}

bool TPathRules::IsSeparator(char c) const {
  if (style_ == platform::PathStyle::kWindows) return c == '\\' || c == '/';
  return c == '/';
}

// Example: "a//b" from 0 gives {0,1} and {3,4}; the empty name between the two separators is
// dropped because close needs end > begin.
std::vector<TPathRules::Part> TPathRules::PartsOf(std::string_view text, std::size_t from) const {
  std::vector<Part> parts;
  std::size_t begin = from;
  std::size_t at = from;
  const auto close = [&](std::size_t end) {
    if (end > begin) parts.push_back({begin, end});
  };
  while (at < text.size()) {
    // Skipping the pair keeps a trail byte that equals a separator from splitting a name. A lead
    // byte in the last position is read as a single byte.
    if (lead_bytes_->IsLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size()) {
      at += 2;
      continue;
    }
    if (IsSeparator(text[at])) {
      close(at);
      begin = at + 1;
    }
    ++at;
  }
  close(text.size());
  return parts;
}

bool TPathRules::StartsWithDrive(std::string_view path) const {
  if (style_ != platform::PathStyle::kWindows || path.size() < 2 || path[1] != ':') return false;
  const char letter = path[0];
  return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
}

bool TPathRules::StartsWithShare(std::string_view path) const {
  return style_ == platform::PathStyle::kWindows && path.size() >= 2 && IsSeparator(path[0]) &&
         IsSeparator(path[1]);
}

std::pair<std::string, std::size_t> TPathRules::SplitRoot(std::string_view directory) const {
  const std::string separator(1, Separator());
  if (StartsWithShare(directory)) {
    // Two leading separators, then the server's name and the share's name.
    const auto names = PartsOf(directory, 2);
    // Two separators with no server name: the whole text plus a separator is the root, and no
    // names follow.
    if (names.empty()) return {std::string(directory) + separator, directory.size()};
    // Example: "\\srv\share\dir" gives srv {2,5} and share {6,11}, so the root is "\\srv\share\"
    // and the names begin at 11. With the server alone, the root ends after it.
    const std::size_t end = names.size() == 1 ? names[0].end : names[1].end;
    return {std::string(directory.substr(0, end)) + separator, end};
  }
  // "C:\a" gives root "C:\" with names from 2; PartsOf skips the separator at 2.
  if (StartsWithDrive(directory)) return {std::string(directory.substr(0, 2)) + separator, 2};
  // Any other text, absolute or relative, counts from "/" with names from the start.
  return {separator, 0};
}

std::string TPathRules::RootOf(std::string_view directory) const {
  return SplitRoot(directory).first;
}

std::vector<TChainLink> TPathRules::ChainOf(const std::string& directory) const {
  const auto [root, names_begin] = SplitRoot(directory);
  std::vector<TChainLink> chain{{root, root}};
  const auto parts = PartsOf(directory, names_begin);
  if (parts.empty()) {
    // The root itself: its one link leads to the directory exactly as reported.
    chain.back().path = directory;
    return chain;
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto [begin, end] = parts[i];
    // Each ancestor's path is the directory up to the separator behind its name.
    std::string path = i + 1 == parts.size() ? directory : directory.substr(0, end);
    chain.push_back({directory.substr(begin, end - begin), std::move(path)});
  }
  return chain;
}

std::string TPathRules::SubdirectoryPath(const std::string& directory, const std::string& name) const {
  return JoinPath(directory, name, Separator(), *lead_bytes_);
}

TDirectorySteps TPathRules::StepsOf(const std::string& text) const {
  TDirectorySteps steps;
  std::size_t names_begin = 0;
  if (StartsWithShare(text)) {
    std::tie(steps.start, names_begin) = SplitRoot(text);
  } else if (StartsWithDrive(text)) {
    // "C:\dir" starts at the drive's root, "C:dir" at the drive's current directory.
    const bool rooted = text.size() > 2 && IsSeparator(text[2]);
    // "C:\x" gives start "C:\" and names from 3; "C:x" gives start "C:" and names from 2.
    steps.start = text.substr(0, 2) + (rooted ? std::string(1, Separator()) : std::string());
    names_begin = rooted ? 3 : 2;
  } else if (!text.empty() && IsSeparator(text[0])) {
    steps.start = std::string(1, Separator());
  }
  for (const auto [begin, end] : PartsOf(text, names_begin))
    steps.names.push_back(text.substr(begin, end - begin));
  return steps;
}

std::optional<char> TPathRules::DriveOf(std::string_view path) const {
  if (!StartsWithDrive(path)) return std::nullopt;
  const char letter = path[0];
  // So "c:" and "C:" compare equal in DriveChange.
  return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
}

std::optional<std::string> TPathRules::DriveChange(std::string_view from, std::string_view to) const {
  const auto target = DriveOf(to);
  // A target with a drive is changed to even when the source has none.
  if (!target || DriveOf(from) == target) return std::nullopt;
  return std::string(to.substr(0, 2));
}

std::string TPathRules::FileNameOf(std::string_view path) const {
  const auto parts = PartsOf(path, 0);
  // A path ending in a separator has no file name.
  if (parts.empty() || parts.back().end != path.size()) return {};
  std::string_view name = path.substr(parts.back().begin);
  // "C:name" names a file on the drive's current directory.
  if (parts.size() == 1 && StartsWithDrive(name)) name.remove_prefix(2);
  return std::string(name);
}

std::size_t TPathRules::FirstCharacterLength(std::string_view text) const {
  if (text.empty()) return 0;
  return lead_bytes_->IsLeadByte(static_cast<unsigned char>(text[0])) && text.size() > 1 ? 2 : 1;
}

bool HasWildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}
