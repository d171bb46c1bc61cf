#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "ui/list_box.h"
#include "ui/qt/row_view.h"
#include "ui/source_list.h"

// The list box: its lines in the order they were added, one of them selected by a click. Its
// context menu (a right click, the menu key or Shift+F10) holds the switches of the source list;
// where no cut line shows itself, its tooltip is the source list's note.
class TListBoxView final : public TRowView {
 public:
  using TMenuSource = std::function<std::vector<TMenuEntry>()>;

  TListBoxView(TProgram& program, TListBox& model, const TSourceList& source_list, TMenuSource menu,
               int row_height, QWidget* parent);
  ~TListBoxView() override;

  TListBox& Model() const { return model_; }

  // A line as it is drawn, readable whatever its bytes: a path that is not valid UTF-8 shows
  // replacement characters. The operations always read the model's exact bytes.
  QString RowText(std::size_t row) const;
  QString RowToolTip(std::size_t row) const override;
  QString AreaToolTip() const override;

 protected:
  std::size_t RowCount() const override { return model_.Count(); }
  std::optional<std::size_t> SelectedRow() const override { return model_.Selected(); }
  void DrawRow(QPainter& painter, std::size_t row, const QRect& rect, const QColor& text) const override;
  void SelectRow(std::size_t row) override { model_.Select(row); }
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void ShowMenu(QPoint global_position);

  TListBox& model_;
  const TSourceList& source_list_;
  TMenuSource menu_;
};
