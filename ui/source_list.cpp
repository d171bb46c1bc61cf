/*
 * Fills the source list box from a directory, either flat or as the whole tree of paths relative
 * to it, and turns the box's lines back into install items. TSourceList records the directory and
 * mode of the last listing, so that ToolTip, Items and TellNamesDifferingOnlyInCase read lines by
 * how they were made, not by the switch as it stands. A tree listing passes through
 * TRelativeLines, which hands each line to the box made relative. The switch is read from the
 * switches file at construction and written back on each turn.
 */
#include "ui/source_list.h"

#include <exception>
#include <utility>

#include "settings/window_switches.h"
#include "source/source_listing.h"
#include "ui/error_text.h"

std::string SubfoldersLeftOutText(std::size_t folders) {
  // Zero yields the empty string, which the tooltip shows as no tip; 1 gives "1 subfolder left
  // out; ...".
  if (folders == 0) return {};
  return std::to_string(folders) + (folders == 1 ? " subfolder" : " subfolders") + " left out; switch on " +
         kIncludeSubfoldersCaption + " to install them";
}

namespace {

// Takes the full paths of a tree listing and hands on each one relative to the source directory.
class TRelativeLines : public TStrings {
 public:
  TRelativeLines(const std::string& source_directory, TStrings& target)
      : source_directory_(source_directory), target_(target) {}
  void Clear() override { target_.Clear(); }
  void Add(const std::string& line) override { target_.Add(RelativeToSource(source_directory_, line)); }
  void BeginUpdate() override { target_.BeginUpdate(); }
  void EndUpdate() noexcept override { target_.EndUpdate(); }

 private:
  // Held by reference, so the string must outlive this object; List passes listed_directory_,
  // which outlives its local.
  const std::string& source_directory_;
  TStrings& target_;
};

}  // namespace

TSourceList::TSourceList(TListBox& list, std::string switches_path)
    : list_(list), switches_path_(std::move(switches_path)) {
  if (!switches_path_.empty()) include_subfolders_ = ReadWindowSwitches(switches_path_).include_subfolders;
}

void TSourceList::List(const std::string& source_directory) {
  listed_directory_ = source_directory;
  // Recorded before the listing starts, so Items and ToolTip follow this mode even when the switch
  // is turned later.
  listed_tree_ = include_subfolders_;
  // The count belonged to the previous directory; the next ToolTip counts afresh.
  left_out_.reset();
  if (listed_tree_) {
    TRelativeLines relative(listed_directory_, list_);
    ListSourceTree(listed_directory_, relative);
    return;
  }
  ListSourceFiles(listed_directory_, list_);
}

std::string TSourceList::ToolTip() const {
  if (listed_directory_.empty() || listed_tree_) return {};
  // Counted once per listing and kept in the mutable cache until List resets it.
  if (!left_out_) left_out_ = CountFoldersInside(listed_directory_);
  return SubfoldersLeftOutText(*left_out_);
}

void TSourceList::SwitchSubfolders() {
  include_subfolders_ = !include_subfolders_;
  // The list follows the switch even when the file cannot remember it, and the switch is
  // remembered even when the folder cannot be listed again.
  std::exception_ptr listing_failure;
  try {
    if (!listed_directory_.empty()) List(listed_directory_);
  } catch (...) {
    listing_failure = std::current_exception();
  }
  // The write comes before the rethrow; if the write itself raises, its error propagates and the
  // listing's failure is dropped.
  if (!switches_path_.empty()) WriteWindowSwitches(switches_path_, {include_subfolders_});
  if (listing_failure) std::rethrow_exception(listing_failure);
}

std::vector<TSourceItem> TSourceList::Items(const std::vector<std::string>& lines) const {
  if (!listed_tree_) return FlatItems(lines);
  std::vector<TSourceItem> items;
  items.reserve(lines.size());
  // A tree line pairs its source, the listed directory joined with the line, with the relative
  // line as its place below FA.
  for (const auto& line : lines) items.push_back({JoinPath(listed_directory_, line), line});
  return items;
}

void TSourceList::TellNamesDifferingOnlyInCase(const std::vector<std::string>& lines) const {
  // Qualified with :: to reach the free function of the same name rather than this method.
  if (!listed_tree_) ::TellNamesDifferingOnlyInCase(lines);
}
