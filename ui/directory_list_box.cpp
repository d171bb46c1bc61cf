#include "ui/directory_list_box.h"

#include <algorithm>
#include <optional>

#include "platform/attributes.h"
#include "platform/collation.h"
#include "platform/current_directory.h"
#include "platform/directory_search.h"
#include "platform/file_system.h"
#include "platform/path_style.h"
#include "source/source_listing.h"
#include "store/io_error.h"
#include "ui/directory_paths.h"

using platform::LetterCase;

bool SameDirectoryText(const std::string& a, const std::string& b, platform::VolumeCase volume) {
  if (volume.case_sensitive) return platform::CompareText(a, b, LetterCase::kSignificant) == 0;
  return platform::CompareText(platform::LowerCaseText(a), platform::LowerCaseText(b),
                               LetterCase::kSignificant) == 0;
}

bool DrawsNamesInLowerCase(platform::VolumeCase volume) {
  // A case-sensitive volume keeps its names' case whatever else it reports.
  return !volume.case_preserving && !volume.case_sensitive;
}

namespace {

std::string CurrentDirectoryOrRaise() {
  auto current = platform::CurrentDirectory();
  if (!current) throw EInOutError(current.code());
  return std::move(*current);
}

// Whether hidden folders may be shown: a hidden folder on a POSIX system is one whose name begins
// with ".", which the user can ask to see; Windows' hidden attribute keeps its rule.
bool HiddenFoldersCanShow() {
  return platform::NativePathStyle() == platform::PathStyle::kPosix;
}

// The names of a directory's subdirectories, system ones left out and hidden ones unless they are
// to be shown, in the user's order ignoring case. Of names that compare equal only the one the
// search found first stays. A directory that cannot be searched has none.
std::vector<std::string> SubdirectoryNames(const std::string& directory, bool show_hidden) {
  const unsigned kLeftOut = platform::attributes::kSystem | platform::attributes::kVolumeLabel |
                            (show_hidden && HiddenFoldersCanShow() ? 0u : platform::attributes::kHidden);
  struct Named {
    std::string key;
    std::string name;
  };
  std::vector<Named> found;
  auto search =
      platform::DirectorySearch::Begin(JoinPath(directory, "*.*"), platform::DirectorySearch::Detail::kKind);
  if (!search) return {};
  for (bool more = true; more; more = search->Next().ok()) {
    const auto& entry = search->Entry();
    if ((entry.attributes & platform::attributes::kDirectory) == 0 || (entry.attributes & kLeftOut) != 0)
      continue;
    if (entry.name == "." || entry.name == "..") continue;
    // Each name is collated once, into its key; the sort compares keys.
    found.push_back({platform::SortKey(entry.name, LetterCase::kIgnored), entry.name});
  }
  std::stable_sort(found.begin(), found.end(), [](const Named& a, const Named& b) { return a.key < b.key; });
  found.erase(
      std::unique(found.begin(), found.end(), [](const Named& a, const Named& b) { return a.key == b.key; }),
      found.end());
  std::vector<std::string> names;
  names.reserve(found.size());
  for (auto& named : found) names.push_back(std::move(named.name));
  return names;
}

// Goes into the directory a text names, one name at a time, so that the system resolves "..",
// links and relative names, and reports where that led. The last name is left out when it holds
// a wildcard or names a file. A directory whose name holds a wildcard, which only POSIX systems
// allow, is still entered.
platform::Result<std::string> EnterStepByStep(const TPathRules& rules, const std::string& text) {
  const auto steps = rules.StepsOf(text);
  if (!steps.start.empty()) {
    if (auto entered = platform::ChangeDirectory(steps.start); !entered) return entered;
  }
  for (std::size_t i = 0; i < steps.names.size(); ++i) {
    const std::string& name = steps.names[i];
    if (i + 1 == steps.names.size()) {
      if (platform::FileExists(name)) break;
      if (HasWildcard(name)) {
        (void)platform::ChangeDirectory(name);
        break;
      }
    }
    if (auto entered = platform::ChangeDirectory(name); !entered) return entered;
  }
  return platform::CurrentDirectory();
}

// Goes back to the directory that was current before, when it still exists.
void Restore(const platform::Result<std::string>& before) {
  if (before) (void)platform::ChangeDirectory(*before);
}

}  // namespace

TDirectoryListBox::TDirectoryListBox(const TControlRow& row)
    : TControl(row), directory_(CurrentDirectoryOrRaise()) {
  BuildEntries();
}

void TDirectoryListBox::BuildEntries() {
  const auto rules = TPathRules::Native();
  // A volume that cannot be asked is taken as most are: case-sensitive, its names drawn as they are.
  const auto volume = platform::VolumeCaseOf(directory_);
  volume_ = volume ? *volume : platform::VolumeCase{};

  entries_.clear();
  const auto chain = rules.ChainOf(directory_);
  for (std::size_t i = 0; i < chain.size(); ++i) {
    const auto picture = i + 1 == chain.size() ? TFolderPicture::kCurrentFolder : TFolderPicture::kOpenFolder;
    entries_.push_back({chain[i].name, picture, chain[i].path, static_cast<int>(i)});
  }
  current_ = chain.size() - 1;
  selected_ = current_;
  const int level = static_cast<int>(chain.size());
  for (auto& name : SubdirectoryNames(directory_, show_hidden_)) {
    std::string path = rules.SubdirectoryPath(directory_, name);
    entries_.push_back({std::move(name), TFolderPicture::kClosedFolder, std::move(path), level});
  }
}

void TDirectoryListBox::SetDirectory(const std::string& text) {
  if (text.empty() || SameDirectoryText(text, directory_, volume_)) return;
  const auto rules = TPathRules::Native();
  const auto before = platform::CurrentDirectory();

  // Resolving walks the current directory into the target; it is set back whatever came of it.
  auto target = EnterStepByStep(rules, text);
  Restore(before);
  if (!target) throw EInOutError(target.code());

  const auto fail = [&](int code) {
    Restore(before);
    throw EInOutError(code);
  };
  if (const auto drive = rules.DriveChange(directory_, *target)) {
    if (const auto changed = platform::ChangeDirectory(*drive); !changed) fail(changed.code());
  }
  if (const auto entered = platform::ChangeDirectory(*target); !entered) fail(entered.code());
  auto now = platform::CurrentDirectory();
  if (!now) fail(now.code());

  if (SameDirectoryText(*now, directory_, volume_)) return;
  directory_ = std::move(*now);
  BuildEntries();
  if (OnEntriesChanged) OnEntriesChanged();
  if (OnChange) OnChange(this);
}

void TDirectoryListBox::Select(std::size_t index) {
  if (index >= entries_.size() || index == selected_) return;
  selected_ = index;
  if (OnSelectionChanged) OnSelectionChanged();
}

void TDirectoryListBox::Open(std::size_t index) {
  if (index >= entries_.size()) return;
  // A copy: a successful change rebuilds the entries.
  const std::string path = entries_[index].path;
  SetDirectory(path);
}

std::string TDirectoryListBox::DisplayName(std::size_t index) const {
  const std::string& name = entries_.at(index).name;
  return DrawsLowerCase() ? platform::LowerCaseText(name) : name;
}

void TDirectoryListBox::SetShowHiddenFolders(bool show) {
  if (show == show_hidden_) return;
  show_hidden_ = show;
  BuildEntries();
  if (OnEntriesChanged) OnEntriesChanged();
}

void TDirectoryTreeMenu::GoTo(TDirectoryListBox& tree, const platform::Place& place) {
  const auto rules = TPathRules::Native();
  const auto drive = rules.DriveOf(place.directory);
  // A game's folder is entered at itself, on whichever drive it lies.
  const bool a_drive = PlaceGroupOf(place.kind) == TPlaceGroup::kStart;
  if (a_drive && drive && drive != rules.DriveOf(tree.Directory())) {
    // The drive alone: the system takes it to its current directory there.
    tree.SetDirectory(std::string{*drive, ':'});
    return;
  }
  tree.SetDirectory(place.directory);
}

std::vector<TMenuEntry> TDirectoryTreeMenu::Entries(TDirectoryListBox& tree) {
  std::vector<TMenuEntry> entries;
  if (places_) {
    std::vector<platform::Place> places = places_();
    // The groups in their order, whatever order the source gave them in.
    std::stable_sort(places.begin(), places.end(), [](const platform::Place& a, const platform::Place& b) {
      return PlaceGroupOf(a.kind) < PlaceGroupOf(b.kind);
    });
    TPlaceGroup group = TPlaceGroup::kStart;
    for (auto& place : places) {
      if (const TPlaceGroup own = PlaceGroupOf(place.kind); own != group) {
        group = own;
        entries.push_back({PlaceGroupHeading(group), "", false, false, nullptr, !entries.empty(), true});
      }
      std::string caption = PlaceCaption(place);
      entries.push_back(
          {std::move(caption), "", false, false, [&tree, place = std::move(place)] { GoTo(tree, place); }});
    }
  }
  auto switches = Switches();
  if (!switches.empty() && !entries.empty()) switches.front().begins_group = true;
  for (auto& entry : switches) entries.push_back(std::move(entry));
  return entries;
}

std::vector<TMenuEntry> TDirectoryTreeMenu::Switches() {
  std::vector<TMenuEntry> entries;
  if (HiddenFoldersCanShow()) {
    const bool shown = !trees_.empty() && trees_.front()->ShowsHiddenFolders();
    entries.push_back({kShowHiddenFoldersCaption, kShowHiddenFoldersShortcut, true, shown,
                       [this] { SwitchHiddenFolders(); }});
  }
  return entries;
}

void TDirectoryTreeMenu::SwitchHiddenFolders() {
  if (trees_.empty() || !HiddenFoldersCanShow()) return;
  const bool show = !trees_.front()->ShowsHiddenFolders();
  for (TDirectoryListBox* tree : trees_) tree->SetShowHiddenFolders(show);
}
