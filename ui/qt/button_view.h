#pragma once

#include <QPushButton>

#include "ui/controls.h"

class TProgram;

// A push button, pressed by a click, or by the space bar or Enter while it has the focus. It is
// never the window's default button. While it has the focus the right and down arrows move the
// focus to the next control of the tab order, left and up to the previous one. While it has the
// focus it shows the style's focus frame, however the focus came to it (a style draws the frame
// only after a focus change by the keyboard, which the first focus and a click are not).
class TButtonView final : public QPushButton {
 public:
  TButtonView(TProgram& program, TButton& model, QWidget* parent);

  // Whether the last paint drew the focus frame.
  bool FocusFrameShown() const { return focus_frame_shown_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool focus_frame_shown_ = false;
};
