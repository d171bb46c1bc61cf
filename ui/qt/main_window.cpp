#include "ui/qt/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QShortcut>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "ui/project1.h"
#include "ui/qt/button_view.h"
#include "ui/qt/directory_tree_view.h"
#include "ui/qt/list_box_view.h"

QFont ControlFont(const TFontDescription& description, int pixels_per_inch) {
  const QString face = QString::fromLatin1(description.face);
  QFont font;
  if (QFontDatabase::hasFamily(face)) {
    font.setFamily(face);
  } else {
    font.setFamilies(QFontDatabase::systemFont(QFontDatabase::GeneralFont).families());
    font.setStyleHint(QFont::SansSerif);
  }
  font.setPixelSize(ScaledFontHeight(description.character_height, pixels_per_inch));
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  return font;
}

namespace {

QRect ToQRect(const TRect& r) {
  return QRect(r.left, r.top, r.width, r.height);
}

// Gives a label of the given design width its font: a substitute for the design face that is
// wider would run the label into the control to its right, so it is made smaller until the label,
// which takes the size its text asks for, fits.
void SetFittingFont(QLabel& label, QFont font, int width) {
  label.setFont(font);
  while (font.pixelSize() > 1 && label.sizeHint().width() > width) {
    font.setPixelSize(font.pixelSize() - 1);
    label.setFont(font);
  }
}

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
      return true;
    default:
      return false;
  }
}

}  // namespace

TQtMainWindow::TQtMainWindow(TProgram& program, int pixels_per_inch)
    : QWidget(nullptr, kMainWindowFlags), program_(program) {
  TForm1& form = program.Form1();
  const QFont window_font = ControlFont(kWindowFont, pixels_per_inch);
  const QFont label_font = ControlFont(kLabelFont, pixels_per_inch);
  layout_ = LayoutForScreen(pixels_per_inch, QFontMetrics(window_font).height());

  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromUtf8(form.Caption()));
  setFixedSize(layout_.client_width, layout_.client_height);
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  setFont(window_font);

  for (std::size_t i = 0; i < kControls.size(); ++i) {
    const TControlRow& row = kControls[i];
    const int row_height = layout_.row_heights[i];
    TControl& model = form.Control(row.id);
    QWidget* widget = nullptr;
    switch (row.kind) {
      case TControlKind::kLabel: {
        auto* label = new QLabel(QString::fromUtf8(static_cast<TLabel&>(model).Caption()), this);
        label->setTextFormat(Qt::PlainText);
        SetFittingFont(*label, label_font, layout_.controls[i].width);
        widget = label;
        break;
      }
      case TControlKind::kButton:
        widget = new TButtonView(program, static_cast<TButton&>(model), this);
        break;
      case TControlKind::kDirectoryTree:
        widget = new TDirectoryTreeView(program, static_cast<TDirectoryListBox&>(model), form.TreeMenu,
                                        row_height, this);
        break;
      case TControlKind::kListBox:
        widget = new TListBoxView(
            program, static_cast<TListBox&>(model), form.SourceList, [&form] { return form.ListMenu(); },
            row_height, this);
        break;
    }
    widget->setObjectName(QString::fromLatin1(row.name));
    const QRect bounds = ToQRect(layout_.controls[i]);
    if (row.kind == TControlKind::kLabel) {
      // A label's size follows its text.
      widget->move(bounds.topLeft());
      widget->resize(widget->sizeHint());
    } else {
      widget->setGeometry(bounds);
    }
    widgets_[i] = widget;
  }

  std::vector<const TControlRow*> tab_stops;
  for (const auto& row : kControls) {
    if (row.tab_order != kNoTabStop) tab_stops.push_back(&row);
  }
  std::sort(tab_stops.begin(), tab_stops.end(),
            [](const TControlRow* a, const TControlRow* b) { return a->tab_order < b->tab_order; });
  for (std::size_t i = 1; i < tab_stops.size(); ++i)
    setTabOrder(&Widget(tab_stops[i - 1]->id), &Widget(tab_stops[i]->id));

  // The keys of the trees' menu work wherever the focus is, as a file manager's do.
  for (TMenuEntry& entry : form.TreeMenu.Switches()) {
    if (entry.shortcut.empty()) continue;
    auto* shortcut = new QShortcut(QKeySequence(QString::fromStdString(entry.shortcut)), this);
    connect(shortcut, &QShortcut::activated, this,
            [this, choose = std::move(entry.choose)] { program_.Dispatch(choose); });
  }

  // Created now, hidden, so that its frame is known before the first showing.
  winId();
  windowHandle()->setFlags(kMainWindowFlags);

  // Whatever the window manager does with the activation, the first activation's work comes
  // before the first thing the user does in the window.
  qApp->installEventFilter(this);
}

TQtMainWindow::~TQtMainWindow() {
  qApp->removeEventFilter(this);
}

void TQtMainWindow::ReportActivation() {
  if (!activation_reported_) {
    activation_reported_ = true;
    qApp->removeEventFilter(this);
    // Without a window manager nothing activates the window, and an inactive window gives no
    // control the keyboard focus, so none would show its frame. The window takes the activation
    // the user's first input asks for.
    if (!isActiveWindow()) activateWindow();
  }
  program_.Dispatch([this] { program_.MainWindowActivated(); });
}

bool TQtMainWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) ReportActivation();
  return QWidget::event(event);
}

bool TQtMainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (!activation_reported_ && IsUserInput(event->type()) && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this) {
    ReportActivation();
  }
  return false;
}

void TQtMainWindow::closeEvent(QCloseEvent* event) {
  program_.Dispatch([this] { program_.MainWindowClosed(); });
  event->accept();
}
