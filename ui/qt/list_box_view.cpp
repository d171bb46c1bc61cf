#include "ui/qt/list_box_view.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <utility>

namespace {

constexpr int kMargin = 2;

}  // namespace

TListBoxView::TListBoxView(TProgram& program, TListBox& model, const TSourceList& source_list,
                           TMenuSource menu, int row_height, QWidget* parent)
    : TRowView(program, row_height, parent),
      model_(model),
      source_list_(source_list),
      menu_(std::move(menu)) {
  // The scroll bar counts rows in an int.
  model_.SetLineLimit(INT_MAX);
  model_.OnLinesCleared = [this] { RowsReset(); };
  // A fill of many lines is drawn once, at its end.
  model_.OnLineAdded = [this](std::size_t index) {
    if (!model_.Updating()) RowAdded(index);
  };
  model_.OnUpdateEnded = [this] { RowsAdded(); };
  model_.OnSelectionChanged = [this] { SelectionMoved(); };
  RowsReset();
}

TListBoxView::~TListBoxView() {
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
  if (fontMetrics().horizontalAdvance(text) <= RowRect(row).width() - kMargin) return {};
  return text;
}

QString TListBoxView::AreaToolTip() const {
  return QString::fromStdString(source_list_.ToolTip());
}

void TListBoxView::keyPressEvent(QKeyEvent* event) {
  // Shift+F10 opens the menu as the menu key does: below the selected line, or at the top.
  if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
    const auto selected = model_.Selected();
    const QRect line = selected ? RowRect(*selected) : QRect(0, 0, 0, 0);
    const QPoint at(std::clamp(line.left() + kMargin, 0, viewport()->width() - 1),
                    std::clamp(line.bottom(), 0, viewport()->height() - 1));
    ShowMenu(viewport()->mapToGlobal(at));
    return;
  }
  TRowView::keyPressEvent(event);
}

void TListBoxView::contextMenuEvent(QContextMenuEvent* event) {
  ShowMenu(event->globalPos());
}

void TListBoxView::ShowMenu(QPoint global_position) {
  if (!menu_) return;
  std::vector<TMenuEntry> entries;
  Guarded([&] { entries = menu_(); });
  RunMenu(entries, global_position);
}
