#include "ui/qt/operation_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// How long the window's thread waits for the operation before it looks at its progress again.
constexpr int kPollMilliseconds = 50;

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      return true;
    default:
      return false;
  }
}

}  // namespace

TProgressWindow::TProgressWindow(QWidget& owner, const QString& caption)
    : QDialog(&owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("ProgressWindow"));
  setWindowTitle(caption);
  setWindowModality(Qt::ApplicationModal);
  setFont(owner.font());
  auto* layout = new QVBoxLayout(this);
  status_ = new QLabel(this);
  name_ = new QLabel(this);
  for (QLabel* label : {status_, name_}) {
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
  }
  status_->setObjectName(QStringLiteral("Status"));
  name_->setObjectName(QStringLiteral("Name"));
  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("Bar"));
  bar_->setRange(0, 1000);
  bar_->setTextVisible(false);
  layout->addWidget(bar_);
  cancel_button_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_button_->setObjectName(QStringLiteral("Cancel"));
  cancel_button_->setAutoDefault(false);
  layout->addWidget(cancel_button_, 0, Qt::AlignHCenter);
  connect(cancel_button_, &QPushButton::clicked, this, [this] { reject(); });
  // Wide enough for the longest status line and a name of some length; a longer name is cut.
  setFixedWidth(QFontMetrics(font()).horizontalAdvance(QStringLiteral("Uninstalling 00000 of 00000 files")) *
                3 / 2);
  setFixedHeight(sizeHint().height());
}

void TProgressWindow::Show(const TProgressWindowState& state) {
  if (!isVisible()) {
    // Centred over the main window; shown first, so that the name is cut to the width it gets.
    const QWidget& owner = *parentWidget();
    move(owner.geometry().center() - QPoint(width() / 2, height() / 2));
    show();
  }
  status_->setText(QString::fromStdString(state.status));
  // Names are bytes; one that is not UTF-8 shows with replacement characters.
  const QString name = QString::fromUtf8(state.name);
  name_->setText(name_->fontMetrics().elidedText(name, Qt::ElideMiddle, name_->width()));
  bar_->setValue(state.permille);
  cancel_button_->setEnabled(!state.cancelled && state.cancellable);
}

void TProgressWindow::reject() {
  if (cancel_) cancel_();
}

void TProgressWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  reject();
}

TQtOperationView::TQtOperationView(QWidget& main_window, QString caption)
    : main_window_(main_window), caption_(std::move(caption)) {}

TQtOperationView::~TQtOperationView() {
  if (running_) qApp->removeEventFilter(this);
}

void TQtOperationView::BeginOperation() {
  running_ = true;
  qApp->installEventFilter(this);
  main_window_.setCursor(Qt::WaitCursor);
}

void TQtOperationView::HandleMessagesForAWhile() {
  QEventLoop loop;
  waiting_ = &loop;
  QTimer::singleShot(kPollMilliseconds, &loop, &QEventLoop::quit);
  loop.exec();
  waiting_ = nullptr;
}

void TQtOperationView::Wake() {
  // Called on the operation's thread: the loop is ended on the window's own.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (waiting_) waiting_->quit();
      },
      Qt::QueuedConnection);
}

void TQtOperationView::ShowProgress(const TProgressWindowState& state, const std::function<void()>& cancel) {
  if (!state.open) {
    window_.reset();
    return;
  }
  if (!window_) window_ = std::make_unique<TProgressWindow>(main_window_, caption_);
  window_->OnCancel(cancel);
  window_->Show(state);
}

void TQtOperationView::EndOperation() {
  window_.reset();
  // Whatever input is still on its way from the window system goes the way of the rest.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  qApp->removeEventFilter(this);
  running_ = false;
  main_window_.unsetCursor();
}

bool TQtOperationView::eventFilter(QObject* watched, QEvent* event) {
  if (!running_ || !watched->isWidgetType()) return false;
  const QWidget* window = static_cast<QWidget*>(watched)->window();
  if (window_ && window == window_.get()) return false;
  if (event->type() == QEvent::Close && watched == &main_window_) {
    event->ignore();
    return true;
  }
  return IsUserInput(event->type());
}
