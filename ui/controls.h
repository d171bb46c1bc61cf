#pragma once

#include <functional>
#include <string>

#include "ui/control_table.h"

// Whatever raises an event: the window or one of its controls. Handlers take it as their sender.
class TObject {
 public:
  virtual ~TObject() = default;
};

// A control of the main window: its row of the control table, which gives its name, place,
// text and font, and the model of its state. A view draws the model and forwards the user's
// actions to it.
class TControl : public TObject {
 public:
  explicit TControl(const TControlRow& row) : row_(&row) {}

  const TControlRow& Row() const { return *row_; }
  const char* Name() const { return row_->name; }

 private:
  const TControlRow* row_;
};

class TLabel : public TControl {
 public:
  using TControl::TControl;
  const char* Caption() const { return Row().text; }
};

class TButton : public TControl {
 public:
  using TControl::TControl;
  const char* Caption() const { return Row().text; }

  // The user pressed the button: by a click, or by the space bar or Enter while it has the focus.
  void Click() {
    if (OnClick) OnClick(this);
  }

  std::function<void(TObject* sender)> OnClick;
};
