#include "ui/qt/directory_tree_view.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/qt/pictures.h"

namespace {

constexpr int kMargin = 2;
constexpr int kGapAfterPicture = 4;

}  // namespace

TDirectoryTreeView::TDirectoryTreeView(TProgram& program, TDirectoryListBox& model, TDirectoryTreeMenu& menu,
                                       int row_height, QWidget* parent)
    : TRowView(program, row_height, parent), model_(model), menu_(menu) {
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

QString TDirectoryTreeView::ShownName(std::size_t row) const {
  return fontMetrics().elidedText(RowText(row), Qt::ElideRight, NameRect(row).width());
}

int TDirectoryTreeView::PictureLeft(std::size_t row) const {
  const int indent = model_.Entries()[row].level * kIndentPerLevel;
  const int deepest =
      viewport()->width() - kMargin - kFolderPictureWidth - kGapAfterPicture - kMinimumNameWidth;
  return kMargin + std::max(0, std::min(indent, deepest));
}

QRect TDirectoryTreeView::NameRect(std::size_t row) const {
  const QRect rect = RowRect(row);
  const int left = rect.left() + PictureLeft(row) + kFolderPictureWidth + kGapAfterPicture;
  return QRect(left, rect.top(), rect.right() - left, rect.height());
}

QString TDirectoryTreeView::RowToolTip(std::size_t row) const {
  if (fontMetrics().horizontalAdvance(RowText(row)) <= NameRect(row).width()) return {};
  return QString::fromStdString(model_.Entries()[row].path);
}

void TDirectoryTreeView::DrawRow(QPainter& painter, std::size_t row, const QRect& rect,
                                 const QColor& text) const {
  const TDirectoryEntry& entry = model_.Entries()[row];
  const int left = rect.left() + PictureLeft(row);
  const int picture_top = rect.top() + (rect.height() - kFolderPictureHeight) / 2;
  // The outline in the palette's text colour: black in a light palette, light in a dark one.
  painter.drawImage(QPoint(left, picture_top),
                    FolderPicture(entry.picture, devicePixelRatioF(), palette().color(QPalette::Text)));
  painter.setPen(text);
  // Beside its picture also where Qt lays out from right to left (-reverse): the rows are drawn
  // from the left as the window's fixed layout is.
  painter.drawText(NameRect(row), Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine,
                   ShownName(row));
}

void TDirectoryTreeView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Taken here, so that Enter in a tree never reaches a button.
    Guarded([&] { model_.OpenSelected(); });
    return;
  }
  // Shift+F10 opens the menu as the menu key does, which the window system reports for that key
  // alone: below the selected entry's name, inside the tree.
  if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
    const QRect name = NameRect(model_.Selected());
    const QPoint at(std::clamp(name.left(), 0, viewport()->width() - 1),
                    std::clamp(name.bottom(), 0, viewport()->height() - 1));
    ShowMenu(viewport()->mapToGlobal(at));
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

void TDirectoryTreeView::contextMenuEvent(QContextMenuEvent* event) {
  ShowMenu(event->globalPos());
}

void TDirectoryTreeView::ShowMenu(QPoint global_position) {
  std::vector<TMenuEntry> entries;
  Guarded([&] { entries = menu_.Entries(model_); });
  if (entries.empty()) return;
  QMenu menu(this);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TMenuEntry& entry = entries[i];
    if (entry.begins_group) menu.addSeparator();
    // A "&" of a folder's name is shown, not taken for the mark of an access key.
    QAction* action = menu.addAction(QString::fromUtf8(entry.caption).replace(u'&', QStringLiteral("&&")));
    action->setCheckable(entry.checkable);
    action->setChecked(entry.checked);
    // Shown beside the caption; the window's own shortcut takes the key.
    action->setShortcut(QKeySequence(QString::fromStdString(entry.shortcut)));
    action->setShortcutContext(Qt::WidgetShortcut);
    action->setShortcutVisibleInContextMenu(true);
    action->setData(static_cast<qulonglong>(i));
  }
  const QAction* chosen = menu.exec(global_position);
  if (!chosen) return;
  const std::size_t index = chosen->data().toULongLong();
  Guarded([&] { entries[index].choose(); });
}
