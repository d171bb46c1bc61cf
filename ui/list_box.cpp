#include "ui/list_box.h"

#include "ui/out_of_resources.h"

void TListBox::Clear() {
  lines_.clear();
  selected_.reset();
  if (OnLinesCleared) OnLinesCleared();
}

void TListBox::Add(const std::string& line) {
  if (lines_.size() >= line_limit_) throw EOutOfResources(kLineNotInserted);
  lines_.push_back(line);
  if (!OnLineAdded) return;
  try {
    OnLineAdded(lines_.size() - 1);
  } catch (...) {
    // The view could not take the line after all: the model holds no line the view lacks.
    lines_.pop_back();
    throw;
  }
}

void TListBox::BeginUpdate() {
  if (update_depth_++ == 0 && OnUpdateBegun) OnUpdateBegun();
}

void TListBox::EndUpdate() noexcept {
  if (update_depth_ == 0 || --update_depth_ != 0) return;
  if (OnUpdateEnded) OnUpdateEnded();
}

void TListBox::Select(std::size_t index) {
  if (index >= lines_.size() || selected_ == index) return;
  selected_ = index;
  if (OnSelectionChanged) OnSelectionChanged();
}
