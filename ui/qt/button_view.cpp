/*
 * Shows a button model in Qt and sends each click to the model's Click inside the program's guard.
 * Its key and paint handlers give Enter, the arrow keys and the focus frame their behaviour.
 */
#include "ui/qt/button_view.h"

#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "ui/project1.h"

TButtonView::TButtonView(TProgram& program, TButton& model, QWidget* parent)
    : QPushButton(QString::fromUtf8(model.Caption()), parent) {
  // Neither setting is on, so an Enter pressed elsewhere in the window never presses this button.
  setAutoDefault(false);
  setDefault(false);
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QPushButton::clicked, this,
          [&program, &model] { program.Dispatch([&] { model.Click(); }); });
}

void TButtonView::keyPressEvent(QKeyEvent* event) {
  // With Ctrl, Alt or Meta held, the key goes to QPushButton unchanged.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
    QPushButton::keyPressEvent(event);
    return;
  }
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // click() emits clicked, so Enter reaches the model on the same path as a mouse click.
      click();
      return;
    case Qt::Key_Right:
    case Qt::Key_Down:
      focusNextPrevChild(true);
      return;
    case Qt::Key_Left:
    case Qt::Key_Up:
      focusNextPrevChild(false);
      return;
    default:
      QPushButton::keyPressEvent(event);
  }
}

void TButtonView::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  focus_frame_shown_ = hasFocus();
  // Adding State_KeyboardFocusChange makes the style draw the frame also after a click or the
  // first focus.
  if (focus_frame_shown_) option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
  painter.drawControl(QStyle::CE_PushButton, option);
}
