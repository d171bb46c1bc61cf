#pragma once

#include <QPushButton>

#include "ui/controls.h"

class TProgram;

// A push button, pressed by a click, or by the space bar or Enter while it has the focus. It is
// never the window's default button. While it has the focus the right and down arrows move the
// focus to the next control of the tab order, left and up to the previous one.
class TButtonView final : public QPushButton {
 public:
  TButtonView(TProgram& program, TButton& model, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};
