#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/game_places.h"
#include "platform/places.h"
#include "platform/volume.h"
#include "ui/controls.h"
#include "ui/place_captions.h"

enum class TFolderPicture { kOpenFolder, kCurrentFolder, kClosedFolder };

struct TDirectoryEntry {
  std::string name;
  TFolderPicture picture;
  std::string path;  // the directory that opening the entry goes to
  // How deep the entry is indented: the chain counts from 0 at the root down to the current
  // entry, and the subdirectories stand one level below it.
  int level;
};

// True when a text names the directory as written by the volume's case rules: compared by the
// user's locale with case significant on a case-sensitive volume, otherwise after both were
// lower-cased by the locale's rules.
bool SameDirectoryText(const std::string& a, const std::string& b, platform::VolumeCase volume);

// A volume that neither preserves nor distinguishes case has its names drawn in lower case.
bool DrawsNamesInLowerCase(platform::VolumeCase volume);

// A directory tree: one directory, shown as its chain from the root and its subdirectories.
// Every change of its directory also makes that directory the process's current directory.
class TDirectoryListBox : public TControl {
 public:
  // Starts on the process's current directory without changing it and without raising OnChange.
  // Raises EInOutError when the current directory cannot be read.
  explicit TDirectoryListBox(const TControlRow& row);

  // The directory exactly as the system reported it when the tree entered it.
  const std::string& Directory() const { return directory_; }

  // Makes the directory that a text names the tree's directory. An empty text, and a text that
  // names the tree's directory as written, change nothing. A relative text is taken from the
  // process's current directory; a last part with "*" or "?", or one that names an existing
  // file, is left out. On success the process's current directory is the new directory, the
  // entries are rebuilt and OnChange is raised once, unless the text led to the directory the
  // tree already had. Raises EInOutError with the system's code when a directory cannot be
  // entered; the tree, its selection and the process's current directory then stay as they were.
  void SetDirectory(const std::string& text);

  const std::vector<TDirectoryEntry>& Entries() const { return entries_; }
  // The entry of the directory itself, the last of the chain.
  std::size_t CurrentEntry() const { return current_; }
  // After each rebuild the current entry is selected.
  std::size_t Selected() const { return selected_; }

  // The user moved the selection (a single click, the arrow keys). An index past the end changes
  // nothing.
  void Select(std::size_t index);
  // The user opened an entry (a double-click): the tree goes to the entry's path.
  void Open(std::size_t index);
  // The user pressed Enter while the tree had the focus.
  void OpenSelected() { Open(selected_); }

  // Whether the subdirectories include hidden ones. On POSIX systems a name that begins with "."
  // is hidden, and the user may show such folders (Wine prefixes and Steam's folders are among
  // them); on Windows the hidden attribute always leaves a folder out. Off at the start. A change
  // rebuilds the entries, keeps the directory and raises no OnChange. The chain of the directory
  // always shows every part of it, hidden ones too.
  bool ShowsHiddenFolders() const { return show_hidden_; }
  void SetShowHiddenFolders(bool show);

  platform::VolumeCase VolumeCase() const { return volume_; }
  bool DrawsLowerCase() const { return DrawsNamesInLowerCase(volume_); }
  // The name of an entry as it is drawn.
  std::string DisplayName(std::size_t index) const;

  // Raised after each successful change to a different directory, with the tree as sender, once
  // the entries are rebuilt.
  std::function<void(TObject* sender)> OnChange;

  // For the view, which redraws what changed.
  std::function<void()> OnEntriesChanged;
  std::function<void()> OnSelectionChanged;

 private:
  void BuildEntries();

  std::string directory_;
  platform::VolumeCase volume_;
  std::vector<TDirectoryEntry> entries_;
  std::size_t current_ = 0;
  std::size_t selected_ = 0;
  bool show_hidden_ = false;
};

// One entry of a context menu, as the view shows it: its caption, a key that chooses it from
// anywhere in the window (empty: none, else a text such as "Ctrl+H"), a check mark, and whether a
// separator line stands above it. A heading names the group below it and cannot be chosen.
struct TMenuEntry {
  std::string caption;
  std::string shortcut;
  bool checkable = false;
  bool checked = false;
  std::function<void()> choose;
  bool begins_group = false;
  bool heading = false;
};

// The context menu of the directory trees: the places a user starts from (drives, the home
// folder, mount points), the places of games each group under its heading ("Steam", "Wine"), then
// the switches, which are the same for every tree of the window: a
// switch made in one tree holds for all of them.
class TDirectoryTreeMenu {
 public:
  using TPlaceSource = std::function<std::vector<platform::Place>()>;

  // The places are asked for each time the menu opens, so that a stick put in meanwhile is there.
  explicit TDirectoryTreeMenu(std::vector<TDirectoryListBox*> trees,
                              TPlaceSource places = platform::MenuPlaces())
      : trees_(std::move(trees)), places_(std::move(places)) {}

  // The entries of one tree's menu as they stand now, in the order the menu shows them: a place
  // each, then the switches.
  std::vector<TMenuEntry> Entries(TDirectoryListBox& tree);
  // The switches alone, whose keys work wherever the focus is. The switch of hidden folders is
  // offered on POSIX systems only.
  std::vector<TMenuEntry> Switches();

  // Sends a tree to a place as the tree's own change of directory does, so that every rule of it
  // holds: a drive other than the tree's is entered at its current directory (its root when it
  // has none); the tree's own drive, a game's folder on any drive, and every other place, at the
  // place's directory. A place
  // that cannot be entered raises EInOutError and leaves the tree as it was.
  static void GoTo(TDirectoryListBox& tree, const platform::Place& place);

  // "Show Hidden Folders", Ctrl+H: turns hidden folders on or off in every tree.
  void SwitchHiddenFolders();

 private:
  std::vector<TDirectoryListBox*> trees_;
  TPlaceSource places_;
};

inline constexpr const char* kShowHiddenFoldersCaption = "Show Hidden Folders";
inline constexpr const char* kShowHiddenFoldersShortcut = "Ctrl+H";
