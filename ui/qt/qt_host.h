#pragma once

#include <QApplication>
#include <QObject>
#include <memory>

#include "ui/long_operation.h"
#include "ui/project1.h"
#include "ui/qt/main_window.h"
#include "ui/qt/operation_view.h"

// The desktop program's application, given its command line as every Qt program is: Qt takes its
// own options from it (-style, -platform, -reverse, -stylesheet and the rest). The program takes
// no argument of its own, and whatever Qt leaves is not looked at. `argc` and `argv` must outlive
// the application.
std::unique_ptr<QApplication> MakeQtApplication(int& argc, char** argv);

// The program's host on Qt: the error boxes, the event loop and the main window. Needs the
// QApplication, which must outlive it.
class TQtHost final : public TProgramHost {
 public:
  TQtHost();
  TQtHost(const TQtHost&) = delete;
  TQtHost& operator=(const TQtHost&) = delete;
  ~TQtHost() override;

  void ShowErrorBox(const std::string& caption, const std::string& text) override;
  void ShowNoticeBox(const std::string& caption, const std::string& text) override;
  void ProcessPendingMessages() override;
  void RequestQuit() override;
  void RunOperation(const std::function<void(TProgressObserver*)>& work) override;
  void CreateMainWindow(TProgram& program) override;
  void ShowMainWindow() override;
  void RunMessageLoop() override;
  void DestroyMainWindow() override;
  void FocusControl(TControlId control) override;
  void ShowStartupFailureBox(const std::string& caption, const std::string& text) override;

  // While it exists.
  TQtMainWindow* MainWindow() const { return window_.get(); }
  // Whether the quit request was taken from the queue, which ends the message loop.
  bool QuitTaken() const { return quit_taken_; }
  // While an operation runs.
  TQtOperationView* Operation() const { return operation_; }
  // The clock by which the progress window waits for its delay; a test moves its own.
  void SetClock(TClock clock) { clock_ = std::move(clock); }

 private:
  std::unique_ptr<TQtMainWindow> window_;
  // Receives the quit request, so that a request still queued never outlives the host.
  QObject queue_;
  bool quit_taken_ = false;
  TQtOperationView* operation_ = nullptr;
  TClock clock_ = SteadyClock();
  std::string title_;

  void ShowBox(const std::string& caption, const std::string& text, bool notice);
};
