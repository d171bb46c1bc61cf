#pragma once

#include <QFont>
#include <QWidget>
#include <array>

#include "ui/control_table.h"
#include "ui/window_layout.h"

class TProgram;

// A font of the control table on a screen of the given resolution: its face where the system has
// it, the system's sans-serif otherwise, at its character height scaled to the resolution.
QFont ControlFont(const TFontDescription& description, int pixels_per_inch);

// The frame of the main window: a title bar with the caption and the close box only, without the
// system menu's button or icon. Qt adds the system menu to a widget with a close box; the window
// system is given these flags as they stand.
inline constexpr Qt::WindowFlags kMainWindowFlags = Qt::Window | Qt::CustomizeWindowHint |
                                                    Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                                    Qt::MSWindowsFixedSizeDialogHint;

// The main window: the controls of the table over the form's models, laid out for a screen of
// the given resolution, at a fixed size on the button-face colour. It reports its activations and
// its close to the program.
class TQtMainWindow final : public QWidget {
 public:
  TQtMainWindow(TProgram& program, int pixels_per_inch);
  ~TQtMainWindow() override;

  const TWindowLayout& Layout() const { return layout_; }
  QWidget& Widget(TControlId id) const { return *widgets_[static_cast<std::size_t>(id)]; }

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ReportActivation();

  TProgram& program_;
  TWindowLayout layout_;
  std::array<QWidget*, kControls.size()> widgets_{};
  bool activation_reported_ = false;
};
