#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "store/fa_paths.h"
#include "ui/list_box.h"

inline constexpr const char* kIncludeSubfoldersCaption = "Include Subfolders";

// The list's note after a flat listing that left folders out ("2 subfolders left out; ..."),
// empty when it left none out.
std::string SubfoldersLeftOutText(std::size_t folders);

// What the source list holds and how it was made. By default a flat listing: the full path of each
// file directly inside the source directory. With "Include Subfolders" on, every file of the tree,
// each line its path relative to the source directory (maps\m1.map), which is also where the file
// goes below FA. The switch is remembered in the switches file of the start directory.
class TSourceList {
 public:
  // Reads the switch from the switches file now; a file that is missing or cannot be read leaves
  // it off. No file when the path is empty.
  TSourceList(TListBox& list, std::string switches_path);

  bool IncludesSubfolders() const { return include_subfolders_; }

  // Empties the list and fills it from a source directory in the way the switch says now.
  void List(const std::string& source_directory);

  // "Include Subfolders": turns the switch, lists the folder listed last again (the list stays
  // empty when nothing was listed yet), then remembers the switch. Raises EInOutError when the
  // switches file cannot be written; the switch holds for this run even so.
  void SwitchSubfolders();

  // The note the list shows as its tooltip: how many folders the listing left out; empty when
  // none, when nothing was listed yet, or when the list shows the whole tree. Counted when it is
  // first asked for after a listing, so that a listing costs no second search unless the user
  // rests the mouse on the list.
  std::string ToolTip() const;

  // What the install takes from lines of the list: a flat line is a full path that goes into FA
  // under its bare name; a tree line goes into its place below FA, taken from the folder it was
  // listed from.
  std::vector<TSourceItem> Items(const std::vector<std::string>& lines) const;

  // After an install of those lines: the notice of flat lines whose bare names differ only in
  // letter case (TellNamesDifferingOnlyInCase). Tree lines differ by their whole paths, which the
  // install compares itself and refuses with its reason, so they raise none here.
  void TellNamesDifferingOnlyInCase(const std::vector<std::string>& lines) const;

 private:
  TListBox& list_;
  std::string switches_path_;
  bool include_subfolders_ = false;
  // How the lines of the list were made.
  std::string listed_directory_;
  bool listed_tree_ = false;
  mutable std::optional<std::size_t> left_out_;
};
