#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "platform/path_style.h"

// One entry of a directory's chain from its root: the name it shows and the directory it leads to.
struct TChainLink {
  std::string name;
  std::string path;

  friend bool operator==(const TChainLink&, const TChainLink&) = default;
};

// How a directory text is entered one step at a time: first the place it starts from, then each
// of its names in turn.
struct TDirectorySteps {
  // A root ("C:\", "\\server\share\", "/"), a drive alone ("C:", its current directory), the root
  // of the current drive ("\"), or empty for a text relative to the current directory.
  std::string start;
  std::vector<std::string> names;

  friend bool operator==(const TDirectorySteps&, const TDirectorySteps&) = default;
};

// The path rules of the directory trees, for one system's style and code page, so that the
// Windows rules (drive letters, shares, double-byte names) are tested on every system. On POSIX
// systems there are no drives: "/" is the one root, and a backslash is an ordinary character.
// On Windows "/" separates like "\", as the system takes it; a second byte of a double-byte
// character is never a separator.
class TPathRules {
 public:
  TPathRules(platform::PathStyle style, const platform::LeadByteTable& lead_bytes)
      : style_(style), lead_bytes_(&lead_bytes) {}

  // The rules of the system the program runs on.
  static TPathRules Native();

  platform::PathStyle Style() const { return style_; }
  char Separator() const { return platform::SeparatorOf(style_); }

  // The root of a directory, ending in a separator: the drive ("C:\"), the share
  // ("\\server\share\") or "/".
  std::string RootOf(std::string_view directory) const;

  // The chain of a directory as the system reports it: the root, then each further name; the
  // last link is the directory itself. A root's chain is the root alone.
  std::vector<TChainLink> ChainOf(const std::string& directory) const;

  // A subdirectory's path: the directory and the name joined by one separator, none being added
  // when the directory ends in one.
  std::string SubdirectoryPath(const std::string& directory, const std::string& name) const;

  // How a text naming a directory is entered. Empty names (doubled or trailing separators) are
  // left out.
  TDirectorySteps StepsOf(const std::string& text) const;

  // The drive letter a path begins with, in upper case; none for a share, a relative path, and
  // on a system without drives.
  std::optional<char> DriveOf(std::string_view path) const;

  // What to change to when going from one directory to another on a different drive: the target
  // drive alone ("D:"), which takes the system to its current directory there. None when the
  // target names no drive or the same one.
  std::optional<std::string> DriveChange(std::string_view from, std::string_view to) const;

  // The part of a path behind its last separator, read as the system reads the path it reports
  // for the program: on Windows "/" separates too, the second byte of a double-byte character
  // never does, and "C:name" is "name". platform::FileNameOf, the store's rule for its recorded
  // paths, counts the style's own separator alone.
  std::string FileNameOf(std::string_view path) const;

  // The byte length of the text's first character: two for a double-byte character.
  std::size_t FirstCharacterLength(std::string_view text) const;

 private:
  struct Part {
    std::size_t begin;
    std::size_t end;
  };

  bool IsSeparator(char c) const;
  // The names from `from` on, split at separators and skipping double-byte characters whole.
  std::vector<Part> PartsOf(std::string_view text, std::size_t from) const;
  // The root and the position where the names behind it begin.
  std::pair<std::string, std::size_t> SplitRoot(std::string_view directory) const;
  bool StartsWithDrive(std::string_view path) const;
  bool StartsWithShare(std::string_view path) const;

  platform::PathStyle style_;
  const platform::LeadByteTable* lead_bytes_;
};

// True when a name holds "*" or "?".
bool HasWildcard(std::string_view name);
