#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "source/string_list.h"
#include "ui/controls.h"

// A list of lines in the order they were added, never sorted, with at most one selected line.
class TListBox : public TControl, public TStrings {
 public:
  using TControl::TControl;

  // Empties the list; nothing is selected afterwards.
  void Clear() override;

  // Appends a line at the end. Raises EOutOfResources ("Zeile kann nicht eingefügt werden") when
  // the list holds as many lines as its view can take; the lines added before stay. A view that
  // finds out only while taking the line raises from OnLineAdded, and the line goes again.
  void Add(const std::string& line) override;

  // A run of lines that the view draws once, when it ends (nested runs count as one).
  void BeginUpdate() override;
  void EndUpdate() noexcept override;
  bool Updating() const { return update_depth_ > 0; }

  std::size_t Count() const { return lines_.size(); }
  // The line at a position counted from 0. Raises std::out_of_range past the end.
  const std::string& Line(std::size_t index) const { return lines_.at(index); }

  std::optional<std::size_t> Selected() const { return selected_; }
  // The user clicked a line. An index past the end changes nothing.
  void Select(std::size_t index);

  // How many lines the view can show; no limit until the view sets one.
  void SetLineLimit(std::size_t limit) { line_limit_ = limit; }
  std::size_t LineLimit() const { return line_limit_; }

  // For the view, which redraws what changed.
  std::function<void()> OnLinesCleared;
  std::function<void(std::size_t index)> OnLineAdded;
  std::function<void()> OnSelectionChanged;
  // The outermost BeginUpdate and EndUpdate. The end only redraws and raises nothing.
  std::function<void()> OnUpdateBegun;
  std::function<void()> OnUpdateEnded;

 private:
  std::vector<std::string> lines_;
  std::optional<std::size_t> selected_;
  std::size_t line_limit_ = std::numeric_limits<std::size_t>::max();
  int update_depth_ = 0;
};
