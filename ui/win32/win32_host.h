#pragma once

#include <windows.h>

#include <exception>
#include <memory>
#include <string>

#include "ui/long_operation.h"
#include "ui/project1.h"
#include "ui/win32/main_window.h"
#include "ui/win32/operation_window.h"

// The Win32 side of the program: the application window (the program's taskbar entry, owner of
// the main window and of every error box), the main window, the message loop and the boxes.
class TWin32Host : public TProgramHost {
 public:
  static constexpr const char* kApplicationClassName = "DorvaneApplication";

  explicit TWin32Host(HINSTANCE instance);
  TWin32Host(const TWin32Host&) = delete;
  TWin32Host& operator=(const TWin32Host&) = delete;
  ~TWin32Host() override;

  // TProgramHost: the application's services
  void ShowErrorBox(const std::string& caption, const std::string& text) override;
  void ShowNoticeBox(const std::string& caption, const std::string& text) override;
  void ProcessPendingMessages() override;
  void RequestQuit() override;
  void RunOperation(const std::function<void(TProgressObserver*)>& work) override;

  // TProgramHost: the main window's life
  void CreateMainWindow(TProgram& program) override;
  void ShowMainWindow() override;
  void RunMessageLoop() override;
  void DestroyMainWindow() override;
  void FocusControl(TControlId control) override;
  void ShowStartupFailureBox(const std::string& caption, const std::string& text) override;

  HWND ApplicationWindow() const { return application_window_; }
  // The main window, or none before it is created and after it is destroyed.
  const TWin32MainWindow* MainWindow() const { return main_window_.get(); }
  // True once the quit request, or the end of the session, was taken from the queue.
  bool QuitTaken() const { return quit_; }
  // While an operation runs.
  const TWin32OperationView* Operation() const { return operation_; }
  // The clock by which the progress window waits for its delay; a test moves its own.
  void SetClock(TClock clock) { clock_ = std::move(clock); }

  // The guard at the edge of every window procedure: a failure of the program's own is shown, as
  // the guard around a handler shows it; anything else is kept and raised again by the message
  // loop, outside of every window procedure.
  template <class Body>
  LRESULT Guarded(Body&& body) noexcept;

 private:
  // The box of ShowErrorBox and ShowNoticeBox, with its icon (MB_ICONSTOP, MB_ICONINFORMATION).
  void ShowBox(const std::string& caption, const std::string& text, unsigned icon);
  void CreateApplicationWindow(const std::string& title);
  void ShowApplicationWindow(bool minimized);
  // One message as the loop dispatches it: the dialog manager first takes what is keyboard
  // navigation of the main window.
  void DispatchOne(MSG& message);
  void RaiseKeptFailure();
  void ActivateMainWindow();
  void ShowFailure(const std::exception& failure) noexcept;

  // Every message of the application window, inside the guard.
  LRESULT GuardedApplicationMessage(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT ApplicationMessage(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnApplicationSystemCommand(WPARAM wparam, LPARAM lparam);
  LRESULT OnApplicationClose();
  LRESULT OnEndSession(WPARAM ending);

  HINSTANCE instance_;
  TProgram* program_ = nullptr;
  HWND application_window_ = nullptr;
  std::unique_ptr<TWin32MainWindow> main_window_;
  bool quit_ = false;
  std::exception_ptr kept_failure_;
  TWin32OperationView* operation_ = nullptr;
  TClock clock_ = SteadyClock();
};

template <class Body>
LRESULT TWin32Host::Guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::exception& failure) {
    ShowFailure(failure);
  } catch (...) {
    if (!kept_failure_) kept_failure_ = std::current_exception();
    ::PostQuitMessage(1);
  }
  return 0;
}
