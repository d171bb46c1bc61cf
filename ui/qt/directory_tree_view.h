#pragma once

#include <QString>

#include "ui/directory_list_box.h"
#include "ui/qt/row_view.h"

// A directory tree: its chain from the root and its subdirectories, each with its folder picture,
// indented by its level. A click or the arrow keys select; a double-click or Enter opens. In a
// deep tree the indentation stops growing where it would leave the name less than
// kMinimumNameWidth, so that every entry's picture and the start of its name stay in sight; a
// name that is cut ends in "…" and shows its entry's full path as a tooltip. The context menu is
// the window's TDirectoryTreeMenu, shared by both trees; a right click, the menu key or Shift+F10
// opens it.
class TDirectoryTreeView final : public TRowView {
 public:
  // How far each level of the chain stands in from the one above it.
  static constexpr int kIndentPerLevel = 7;
  // The width a name keeps at the least before the indentation stops growing.
  static constexpr int kMinimumNameWidth = 60;

  TDirectoryTreeView(TProgram& program, TDirectoryListBox& model, TDirectoryTreeMenu& menu, int row_height,
                     QWidget* parent);
  ~TDirectoryTreeView() override;

  TDirectoryListBox& Model() const { return model_; }

  // An entry's name as it is drawn, readable whatever its bytes: a name that is not valid UTF-8
  // shows replacement characters. Opening an entry always uses the model's exact path.
  QString RowText(std::size_t row) const;
  // The name as the row shows it: whole where it fits, otherwise cut and ended with "…".
  QString ShownName(std::size_t row) const;
  // Where an entry's picture and its name are drawn in its row.
  int PictureLeft(std::size_t row) const;
  QRect NameRect(std::size_t row) const;
  QString RowToolTip(std::size_t row) const override;

 protected:
  std::size_t RowCount() const override { return model_.Entries().size(); }
  std::optional<std::size_t> SelectedRow() const override { return model_.Selected(); }
  void DrawRow(QPainter& painter, std::size_t row, const QRect& rect, const QColor& text) const override;
  void SelectRow(std::size_t row) override { model_.Select(row); }

  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // The window's tree menu, at a point of the screen; runs it and what the user chose.
  void ShowMenu(QPoint global_position);

  TDirectoryListBox& model_;
  TDirectoryTreeMenu& menu_;
};
