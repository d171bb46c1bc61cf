#pragma once

#include <QString>

#include "ui/directory_list_box.h"
#include "ui/qt/row_view.h"

// A directory tree: its chain from the root and its subdirectories, each with its folder picture,
// indented by its level. A click or the arrow keys select; a double-click or Enter opens.
class TDirectoryTreeView final : public TRowView {
 public:
  // How far each level of the chain stands in from the one above it.
  static constexpr int kIndentPerLevel = 7;

  TDirectoryTreeView(TProgram& program, TDirectoryListBox& model, int row_height, QWidget* parent);
  ~TDirectoryTreeView() override;

  TDirectoryListBox& Model() const { return model_; }

  // An entry's name as it is drawn, readable whatever its bytes: a name that is not valid UTF-8
  // shows replacement characters. Opening an entry always uses the model's exact path.
  QString RowText(std::size_t row) const;

 protected:
  std::size_t RowCount() const override { return model_.Entries().size(); }
  std::optional<std::size_t> SelectedRow() const override { return model_.Selected(); }
  void DrawRow(QPainter& painter, std::size_t row, const QRect& rect, const QColor& text) const override;
  void SelectRow(std::size_t row) override { model_.Select(row); }

  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  TDirectoryListBox& model_;
};
