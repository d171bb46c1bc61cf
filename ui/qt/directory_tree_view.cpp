#include "ui/qt/directory_tree_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/qt/pictures.h"

namespace {

constexpr int kMargin = 2;
constexpr int kGapAfterPicture = 4;

}  // namespace

TDirectoryTreeView::TDirectoryTreeView(TProgram& program, TDirectoryListBox& model, int row_height,
                                       QWidget* parent)
    : TRowView(program, row_height, parent), model_(model) {
  model_.OnEntriesChanged = [this] {
    RowsReset();
    SelectionMoved();
  };
  model_.OnSelectionChanged = [this] { SelectionMoved(); };
  RowsReset();
  SelectionMoved();
}

TDirectoryTreeView::~TDirectoryTreeView() {
  model_.OnEntriesChanged = nullptr;
  model_.OnSelectionChanged = nullptr;
}

QString TDirectoryTreeView::RowText(std::size_t row) const {
  return QString::fromStdString(model_.DisplayName(row));
}

void TDirectoryTreeView::DrawRow(QPainter& painter, std::size_t row, const QRect& rect,
                                 const QColor& text) const {
  const TDirectoryEntry& entry = model_.Entries()[row];
  const int left = rect.left() + kMargin + entry.level * kIndentPerLevel;
  const int picture_top = rect.top() + (rect.height() - kFolderPictureHeight) / 2;
  painter.drawImage(left, picture_top, FolderPicture(entry.picture));
  const QRect text_rect(left + kFolderPictureWidth + kGapAfterPicture, rect.top(),
                        rect.right() - left - kFolderPictureWidth - kGapAfterPicture, rect.height());
  painter.setPen(text);
  painter.drawText(text_rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, RowText(row));
}

void TDirectoryTreeView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Taken here, so that Enter in a tree never reaches a button.
    Guarded([&] { model_.OpenSelected(); });
    return;
  }
  TRowView::keyPressEvent(event);
}

void TDirectoryTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The first click of the two selected the entry; on the empty space below the entries the
  // selected one opens.
  const auto row = RowAt(event->position().toPoint());
  Guarded([&] {
    if (row) {
      model_.Open(*row);
      return;
    }
    model_.OpenSelected();
  });
}
