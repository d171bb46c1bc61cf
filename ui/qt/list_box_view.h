#pragma once

#include <QString>

#include "ui/list_box.h"
#include "ui/qt/row_view.h"

// The list box: its lines in the order they were added, one of them selected by a click.
class TListBoxView final : public TRowView {
 public:
  TListBoxView(TProgram& program, TListBox& model, int row_height, QWidget* parent);
  ~TListBoxView() override;

  TListBox& Model() const { return model_; }

  // A line as it is drawn, readable whatever its bytes: a path that is not valid UTF-8 shows
  // replacement characters. The operations always read the model's exact bytes.
  QString RowText(std::size_t row) const;
  QString RowToolTip(std::size_t row) const override;

 protected:
  std::size_t RowCount() const override { return model_.Count(); }
  std::optional<std::size_t> SelectedRow() const override { return model_.Selected(); }
  void DrawRow(QPainter& painter, std::size_t row, const QRect& rect, const QColor& text) const override;
  void SelectRow(std::size_t row) override { model_.Select(row); }

 private:
  TListBox& model_;
};
