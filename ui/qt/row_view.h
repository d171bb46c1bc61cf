#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "ui/directory_list_box.h"

class QPainter;
class TProgram;

// A control of rows of one fixed height: the directory trees and the list box. A vertical scroll
// bar, a whole row a step, shows when the rows do not fit; nothing scrolls sideways, and what is
// too wide is cut at the right edge, its whole text shown as a tooltip over the row. The rows and
// the selection are the model's: the view asks it to select and redraws only when it is told that
// something changed, and when it gains or loses the focus, whose frame it draws only while it has
// it.
class TRowView : public QAbstractScrollArea {
 public:
  TRowView(TProgram& program, int row_height, QWidget* parent);

  int RowHeight() const { return row_height_; }
  // The row drawn at a point of the viewport, if any.
  std::optional<std::size_t> RowAt(QPoint point) const;
  // Where a row is drawn in the viewport now, which may lie outside it.
  QRect RowRect(std::size_t row) const;
  std::size_t FirstVisibleRow() const;
  // Whether the last paint drew the focus frame: the view had the focus then.
  bool FocusFrameShown() const { return focus_frame_shown_; }
  // The tooltip of a row: its whole text (or what the view shows for it) where the row cuts it,
  // empty where it shows whole.
  virtual QString RowToolTip(std::size_t row) const {
    (void)row;
    return {};
  }

 protected:
  virtual std::size_t RowCount() const = 0;
  virtual std::optional<std::size_t> SelectedRow() const = 0;
  // Draws a row's content over its background, in the given text colour.
  virtual void DrawRow(QPainter& painter, std::size_t row, const QRect& rect, const QColor& text) const = 0;
  // The user moved the selection to a row; runs inside the guard.
  virtual void SelectRow(std::size_t row) = 0;

  // Runs a reaction to the user inside the program's guard.
  void Guarded(const std::function<void()>& reaction);

  // A context menu of these entries at a point of the screen; runs what the user chose inside the
  // guard.
  void RunMenu(const std::vector<TMenuEntry>& entries, QPoint global_position);

  // The control's own tooltip, shown where no row shows one of its own: empty for none.
  virtual QString AreaToolTip() const { return {}; }

  // What the model tells.
  void RowsReset();
  void RowAdded(std::size_t row);
  // Rows were added, many at once: the scroll bar follows and the rows are drawn again.
  void RowsAdded();
  void SelectionMoved();

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void Paint(QPainter& painter);
  int FullyVisibleRows() const;
  void UpdateScrollRange();
  // Where the arrow, paging and Home/End keys move the selection; none for other keys.
  std::optional<std::size_t> KeyTarget(int key) const;
  // A modal box cannot open while a paint is under way: a failure is shown right after it.
  void ShowAfterPainting(std::exception_ptr failure);

  TProgram& program_;
  int row_height_;
  bool painting_failure_waiting_ = false;
  bool focus_frame_shown_ = false;
};
