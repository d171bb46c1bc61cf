/*
 * Draws and drives a scrolled list of fixed-height rows whose content and selection a subclass
 * supplies. The vertical scroll bar's value is the index of the first visible row, so RowRect,
 * RowAt and painting all work out positions from it, and UpdateScrollRange has to follow every
 * change of row count or viewport height. Mouse and key input become a target row handed to
 * SelectRow inside the program's Dispatch; the model then calls SelectionMoved or a row notice,
 * which scrolls and repaints. A paint that throws is not reported from inside paintEvent but
 * rethrown from a queued call once painting is over.
 */
#include "ui/qt/row_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <climits>

#include "ui/project1.h"

namespace {

// Keeps a painter's state for a scope, however the scope is left.
class TSavedPainterState {
 public:
  // Saves in the constructor and restores in the destructor; copying is deleted so that each save
  // is restored exactly once.
  explicit TSavedPainterState(QPainter& painter) : painter_(painter) { painter_.save(); }
  TSavedPainterState(const TSavedPainterState&) = delete;
  TSavedPainterState& operator=(const TSavedPainterState&) = delete;
  ~TSavedPainterState() { painter_.restore(); }

 private:
  QPainter& painter_;
};

// The dotted focus frame just inside a row: dots of the screen's own pixels, one in three, as many
// thick as the scale factor's whole part. They are filled as the row's highlight is, so that at a
// scale factor such as 1.5 they fall on the highlight's first and last rows of pixels, where a
// line of one pixel as the painter counts them would fall between two and lose an edge.
void DrawFocusFrame(QPainter& painter, const QRect& rect, const QColor& colour, qreal ratio) {
  // The dot's size in logical units, covering a whole number of screen pixels: at ratio 1.5 it is
  // 1/1.5, one screen pixel; at ratio 2 it is 1, two screen pixels.
  const qreal dot = std::max(1, static_cast<int>(ratio)) / ratio;
  const QRectF row(rect);
  // A step of three dots leaves a gap of two; the min cuts the last dot at the edge. QRectF's
  // right is left plus width, so the frame reaches the row's last pixel.
  for (qreal x = row.left(); x < row.right(); x += 3 * dot) {
    const qreal width = std::min(dot, row.right() - x);
    painter.fillRect(QRectF(x, row.top(), width, dot), colour);
    painter.fillRect(QRectF(x, row.bottom() - dot, width, dot), colour);
  }
  for (qreal y = row.top(); y < row.bottom(); y += 3 * dot) {
    const qreal height = std::min(dot, row.bottom() - y);
    painter.fillRect(QRectF(row.left(), y, dot, height), colour);
    painter.fillRect(QRectF(row.right() - dot, y, dot, height), colour);
  }
}

}  // namespace

// StrongFocus takes the focus by click and by Tab; a single step of 1 scrolls one row per arrow,
// and sideways scrolling is off because wide rows are cut.
TRowView::TRowView(TProgram& program, int row_height, QWidget* parent)
    : QAbstractScrollArea(parent), program_(program), row_height_(row_height) {
  setFocusPolicy(Qt::StrongFocus);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  verticalScrollBar()->setSingleStep(1);
}

void TRowView::Guarded(const std::function<void()>& reaction) {
  program_.Dispatch(reaction);
}

// The scroll bar counts rows, not pixels.
std::size_t TRowView::FirstVisibleRow() const {
  return static_cast<std::size_t>(verticalScrollBar()->value());
}

QRect TRowView::RowRect(std::size_t row) const {
  // Signed arithmetic keeps rows above the view negative: row 3 with first row 5 and height 16
  // gives -32. The clamp to half the int range keeps the QRect's bottom from overflowing for rows
  // far away.
  const long long offset = static_cast<long long>(row) - static_cast<long long>(FirstVisibleRow());
  const long long top = std::clamp(offset * row_height_, static_cast<long long>(INT_MIN / 2),
                                   static_cast<long long>(INT_MAX / 2));
  return QRect(0, static_cast<int>(top), viewport()->width(), row_height_);
}

std::optional<std::size_t> TRowView::RowAt(QPoint point) const {
  if (point.y() < 0 || point.y() >= viewport()->height()) return std::nullopt;
  // With height 16, a point at y 40 falls on the row two below the first visible one.
  const std::size_t row = FirstVisibleRow() + static_cast<std::size_t>(point.y() / row_height_);
  if (row >= RowCount()) return std::nullopt;
  return row;
}

int TRowView::FullyVisibleRows() const {
  // At least one, even when the viewport is shorter than a row, so paging and scrolling always
  // move.
  return std::max(1, viewport()->height() / row_height_);
}

void TRowView::UpdateScrollRange() {
  // Capped at INT_MAX because the scroll bar takes ints. With 20 rows and 6 visible the range is 0
  // to 14, so the last page shows rows 14 to 19 with no blank space below.
  const std::size_t rows = std::min<std::size_t>(RowCount(), INT_MAX);
  const int visible = FullyVisibleRows();
  QScrollBar* bar = verticalScrollBar();
  bar->setPageStep(visible);
  bar->setRange(0, std::max(0, static_cast<int>(rows) - visible));
}

void TRowView::RowsReset() {
  UpdateScrollRange();
  // Set after the range is updated, so the value stays inside the new range.
  verticalScrollBar()->setValue(0);
  viewport()->update();
}

void TRowView::RowAdded(std::size_t row) {
  UpdateScrollRange();
  // The scroll bar grows in any case; the row is repainted only where it is in view.
  const QRect rect = RowRect(row);
  if (rect.intersects(viewport()->rect())) viewport()->update(rect);
}

void TRowView::RowsAdded() {
  UpdateScrollRange();
  viewport()->update();
}

void TRowView::SelectionMoved() {
  if (const auto selected = SelectedRow()) {
    const std::size_t first = FirstVisibleRow();
    const std::size_t visible = static_cast<std::size_t>(FullyVisibleRows());
    QScrollBar* bar = verticalScrollBar();
    // Scrolls as little as possible: with first row 10, 6 visible and row 17 selected, the value
    // becomes 12, showing rows 12 to 17.
    if (*selected < first) bar->setValue(static_cast<int>(*selected));
    if (*selected >= first + visible) bar->setValue(static_cast<int>(*selected - visible + 1));
  }
  viewport()->update();
}

void TRowView::Paint(QPainter& painter) {
  const QPalette& colours = palette();
  const std::size_t count = RowCount();
  const auto selected = SelectedRow();
  // The focus frame stands on the selected row, or on the first while none is selected.
  const std::size_t focus_row = selected.value_or(0);
  // Reset on each paint, so FocusFrameShown reports only the latest one.
  focus_frame_shown_ = false;
  painter.setFont(font());
  // An empty list shows the frame where its first row would stand.
  if (count == 0 && hasFocus()) {
    DrawFocusFrame(painter, RowRect(0), colours.color(QPalette::Text), devicePixelRatioF());
    focus_frame_shown_ = true;
  }
  for (std::size_t row = FirstVisibleRow(); row < count; ++row) {
    const QRect rect = RowRect(row);
    // Rows are in order, so the first one starting below the viewport ends the loop.
    if (rect.top() >= viewport()->height()) break;
    const bool highlighted = selected == row;
    if (highlighted) painter.fillRect(rect, colours.color(QPalette::Highlight));
    const QColor text = colours.color(highlighted ? QPalette::HighlightedText : QPalette::Text);
    {
      const TSavedPainterState saved(painter);
      // Keeps DrawRow inside its row; the restore afterwards lets the focus frame and the next row
      // draw without this clip.
      painter.setClipRect(rect);
      DrawRow(painter, row, rect, text);
    }
    if (hasFocus() && row == focus_row) {
      DrawFocusFrame(painter, rect, text, devicePixelRatioF());
      focus_frame_shown_ = true;
    }
  }
}

void TRowView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  try {
    Paint(painter);
  } catch (const std::exception&) {
    ShowAfterPainting(std::current_exception());
  }
}

void TRowView::ShowAfterPainting(std::exception_ptr failure) {
  // Only one report is queued at a time; failures in further paints before it runs are dropped.
  if (painting_failure_waiting_) return;
  painting_failure_waiting_ = true;
  QMetaObject::invokeMethod(
      this,
      [this, failure] {
        painting_failure_waiting_ = false;
        // Rethrown inside Guarded, so it reaches the program's Dispatch as a failing reaction
        // would.
        Guarded([&] { std::rethrow_exception(failure); });
      },
      Qt::QueuedConnection);
}

void TRowView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (const auto row = RowAt(event->position().toPoint())) Guarded([&] { SelectRow(*row); });
}

void TRowView::mouseMoveEvent(QMouseEvent* event) {
  // Dragging with the button held moves the selection along, as in a list box.
  if (!(event->buttons() & Qt::LeftButton)) return;
  if (const auto row = RowAt(event->position().toPoint())) Guarded([&] { SelectRow(*row); });
}

std::optional<std::size_t> TRowView::KeyTarget(int key) const {
  const std::size_t count = RowCount();
  if (count == 0) return std::nullopt;
  const std::size_t last = count - 1;
  const auto selected = SelectedRow();
  // One row fewer than a screenful, so a row stays in view across a page: 6 fully visible rows
  // page by 5.
  const std::size_t page = static_cast<std::size_t>(std::max(1, FullyVisibleRows() - 1));
  // With nothing selected, End goes to the last row and every other navigation key to the first.
  if (!selected) {
    switch (key) {
      case Qt::Key_End:
        return last;
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Home:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
        return 0;
      default:
        return std::nullopt;
    }
  }
  const std::size_t at = *selected;
  switch (key) {
    // In a list of one column, left and right move like up and down.
    case Qt::Key_Up:
    case Qt::Key_Left:
      // Stops at 0 instead of wrapping the unsigned index.
      return at == 0 ? 0 : at - 1;
    case Qt::Key_Down:
    case Qt::Key_Right:
      return std::min(last, at + 1);
    case Qt::Key_Home:
      return 0;
    case Qt::Key_End:
      return last;
    case Qt::Key_PageUp:
      return at < page ? 0 : at - page;
    case Qt::Key_PageDown:
      return std::min(last, at + page);
    default:
      return std::nullopt;
  }
}

void TRowView::keyPressEvent(QKeyEvent* event) {
  // Ignored events go on to the parent, so shortcuts with these modifiers still work.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
    event->ignore();
    return;
  }
  const auto target = KeyTarget(event->key());
  if (!target) {
    event->ignore();
    return;
  }
  Guarded([&] { SelectRow(*target); });
}

void TRowView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  // Repaints so the focus frame appears or disappears.
  viewport()->update();
}

void TRowView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

bool TRowView::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QAbstractScrollArea::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const auto row = RowAt(help->pos());
  const QString tip = row ? RowToolTip(*row) : QString();
  // Hides any tooltip still showing from another row.
  if (tip.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  // Passing the row's rect makes Qt hide the tip once the mouse leaves that row.
  QToolTip::showText(help->globalPos(), tip, viewport(), RowRect(*row));
  return true;
}

void TRowView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A new height changes how many rows fit, and with it the page step and the range.
  UpdateScrollRange();
}

void TRowView::scrollContentsBy(int, int) {
  // The offsets are not used: the whole viewport is repainted, because every row's position comes
  // from the scroll value.
  viewport()->update();
}
