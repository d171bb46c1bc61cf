#include "ui/qt/qt_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <cmath>

#include "ui/qt/pictures.h"
#include "ui/window_layout.h"

namespace {

// The resolution the window is laid out for: that of the primary screen, where it is first shown.
int PixelsPerInch() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return kMainWindow.design_pixels_per_inch;
  return static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
}

void RunMessageBox(const std::string& caption, const std::string& text, QWidget* owner,
                   QMessageBox::Icon icon = QMessageBox::Critical) {
  QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok,
                  owner);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace

std::unique_ptr<QApplication> MakeQtApplication(int& argc, char** argv) {
  return std::make_unique<QApplication>(argc, argv);
}

TQtHost::TQtHost() {
  QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(ProgramIcon())));
  QGuiApplication::setDesktopFileName(QStringLiteral("dorvane"));
  // The program ends by its own quit request alone, whichever way the end was asked for.
  QGuiApplication::setQuitOnLastWindowClosed(false);
}

TQtHost::~TQtHost() = default;

void TQtHost::ShowErrorBox(const std::string& caption, const std::string& text) {
  ShowBox(caption, text, false);
}

void TQtHost::ShowNoticeBox(const std::string& caption, const std::string& text) {
  ShowBox(caption, text, true);
}

void TQtHost::ShowBox(const std::string& caption, const std::string& text, bool notice) {
  // A button held down springs back, and nothing keeps the mouse while the box is open.
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  if (window_) {
    for (QAbstractButton* button : window_->findChildren<QAbstractButton*>()) button->setDown(false);
  }
  const QPointer<QWidget> active = QApplication::activeWindow();
  const QPointer<QWidget> focus = QApplication::focusWidget();
  RunMessageBox(caption, text, active ? active.data() : window_.get(),
                notice ? QMessageBox::Information : QMessageBox::Critical);
  if (active) active->activateWindow();
  if (focus) focus->setFocus(Qt::ActiveWindowFocusReason);
}

void TQtHost::ProcessPendingMessages() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TQtHost::RequestQuit() {
  // Queued behind everything posted before it. Taken while no loop runs, it still ends the next.
  QMetaObject::invokeMethod(
      &queue_,
      [this] {
        quit_taken_ = true;
        QCoreApplication::exit(0);
      },
      Qt::QueuedConnection);
}

void TQtHost::RunOperation(const std::function<void(TProgressObserver*)>& work) {
  if (!window_) {
    work(nullptr);
    return;
  }
  TQtOperationView view(*window_, QString::fromStdString(title_));
  operation_ = &view;
  struct TForget {
    TQtOperationView*& operation;
    ~TForget() { operation = nullptr; }
  } forget{operation_};
  RunOperationApart(view, work, clock_);
}

void TQtHost::CreateMainWindow(TProgram& program) {
  title_ = program.Application().Title();
  window_ = std::make_unique<TQtMainWindow>(program, PixelsPerInch());
}

void TQtHost::ShowMainWindow() {
  // Linux has no launcher's show request: the window always starts in its normal state. It is
  // centred once, here, with the frame that the window system reports before the first showing
  // (none where the frame is known only afterwards).
  QMargins frame;
  if (const QWindow* handle = window_->windowHandle()) frame = handle->frameMargins();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    const TPoint at =
        CenteredPosition(area.width(), area.height(), window_->width() + frame.left() + frame.right(),
                         window_->height() + frame.top() + frame.bottom());
    window_->move(area.left() + at.left, area.top() + at.top);
  }
  window_->show();
  window_->activateWindow();
}

void TQtHost::RunMessageLoop() {
  if (quit_taken_) return;
  QApplication::exec();
}

void TQtHost::DestroyMainWindow() {
  window_.reset();
}

void TQtHost::FocusControl(TControlId control) {
  // As if it had come by the keyboard, so that the focus frame shows where Enter acts.
  window_->Widget(control).setFocus(Qt::TabFocusReason);
}

void TQtHost::ShowStartupFailureBox(const std::string& caption, const std::string& text) {
  RunMessageBox(caption, text, nullptr);
}
