#pragma once

#include <QDialog>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "ui/long_operation.h"

class QLabel;
class QProgressBar;
class QPushButton;

// The small modal window that shows how far a long operation has come: the program title as its
// caption, the count of files, the current file's name, a bar by bytes and "Cancel". Escape and
// the close box press "Cancel"; the window never closes by itself before the operation ends.
class TProgressWindow final : public QDialog {
 public:
  TProgressWindow(QWidget& owner, const QString& caption);

  void Show(const TProgressWindowState& state);
  void OnCancel(std::function<void()> cancel) { cancel_ = std::move(cancel); }

  QLabel& Status() const { return *status_; }
  QLabel& Name() const { return *name_; }
  QProgressBar& Bar() const { return *bar_; }
  QPushButton& CancelButton() const { return *cancel_button_; }

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QLabel* status_;
  QLabel* name_;
  QProgressBar* bar_;
  QPushButton* cancel_button_;
  std::function<void()> cancel_;
};

// What the Qt program does while an operation runs apart from it: the main window drops every
// click and key (and its close box) without keeping any for later, goes on painting and shows the
// busy cursor; the progress window opens as RunOperationApart says.
class TQtOperationView final : public QObject, public TOperationView {
 public:
  TQtOperationView(QWidget& main_window, QString caption);
  ~TQtOperationView() override;

  void BeginOperation() override;
  void HandleMessagesForAWhile() override;
  void Wake() override;
  void ShowProgress(const TProgressWindowState& state, const std::function<void()>& cancel) override;
  void EndOperation() override;

  // While it is open.
  TProgressWindow* Window() const { return window_.get(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& main_window_;
  const QString caption_;
  std::unique_ptr<TProgressWindow> window_;
  QPointer<QEventLoop> waiting_;
  bool running_ = false;
};
