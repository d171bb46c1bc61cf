/*
 * Shows a list box model in Qt. Its constructor links the model's change callbacks to the row
 * view's redraws, and each line is drawn as one left-aligned row of text with a tooltip when it is
 * cut.
 */
#include "ui/qt/list_box_view.h"

#include <QPainter>
#include <climits>

namespace {

constexpr int kMargin = 2;

}  // namespace

TListBoxView::TListBoxView(TProgram& program, TListBox& model, int row_height, QWidget* parent)
    : TRowView(program, row_height, parent), model_(model) {
  // The scroll bar counts rows in an int.
  model_.SetLineLimit(INT_MAX);
  model_.OnLinesCleared = [this] { RowsReset(); };
  // A fill of many lines is drawn once, at its end.
  model_.OnLineAdded = [this](std::size_t index) {
    // While the model is updating, added lines are not drawn one at a time; OnUpdateEnded draws
    // them all at once through RowsAdded.
    if (!model_.Updating()) RowAdded(index);
  };
  model_.OnUpdateEnded = [this] { RowsAdded(); };
  model_.OnSelectionChanged = [this] { SelectionMoved(); };
  // Catches up with the lines the model already holds.
  RowsReset();
}

TListBoxView::~TListBoxView() {
  // The callbacks are cleared because the model outlives the view and must not call into a
  // destroyed one.
  model_.OnLinesCleared = nullptr;
  model_.OnLineAdded = nullptr;
  model_.OnUpdateEnded = nullptr;
  model_.OnSelectionChanged = nullptr;
}

QString TListBoxView::RowText(std::size_t row) const {
  return QString::fromStdString(model_.Line(row));
}

void TListBoxView::DrawRow(QPainter& painter, std::size_t row, const QRect& rect, const QColor& text) const {
  painter.setPen(text);
  painter.drawText(rect.adjusted(kMargin, 0, 0, 0),
                   Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine, RowText(row));
}

QString TListBoxView::RowToolTip(std::size_t row) const {
  const QString text = RowText(row);
  // A line that fits the row minus the left margin gets no tooltip: in a row 200 wide, text up to
  // 198 pixels wide has none.
  if (fontMetrics().horizontalAdvance(text) <= RowRect(row).width() - kMargin) return {};
  return text;
}
