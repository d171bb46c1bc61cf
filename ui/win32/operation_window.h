#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "ui/long_operation.h"

// The small modal window that shows how far a long operation has come, drawn like the main window
// (its font, the button face): the program title as its caption, the count of files, the current
// file's name, a bar by bytes and "Cancel". Escape and the close box press "Cancel"; the window
// never closes by itself before the operation ends. It keeps its state on the window.
class TProgressWindow {
 public:
  static constexpr const char* kClassName = "TProgressForm";
  static constexpr int kStatusId = 100;
  static constexpr int kNameId = 101;
  static constexpr int kBarId = 102;

  // Creates the window hidden, owned by the main window, in the main window's font. Raises
  // EWin32Error when the system refuses it.
  TProgressWindow(HINSTANCE instance, HWND owner, HFONT font, const std::string& caption);
  TProgressWindow(const TProgressWindow&) = delete;
  TProgressWindow& operator=(const TProgressWindow&) = delete;
  ~TProgressWindow();

  HWND Handle() const { return window_; }
  HWND Control(int id) const { return ::GetDlgItem(window_, id); }
  int Permille() const { return permille_; }

  // Shows the state, and the window centred over its owner the first time.
  void Show(const TProgressWindowState& state);
  void OnCancel(std::function<void()> cancel) { cancel_ = std::move(cancel); }

 private:
  LRESULT Message(UINT message, WPARAM wparam, LPARAM lparam);
  void DrawBar(const DRAWITEMSTRUCT& item) const;

  HWND window_ = nullptr;
  HWND owner_;
  int permille_ = 0;
  bool shown_ = false;
  std::function<void()> cancel_;
};

// What the Windows program does while an operation runs apart from it: the main window is
// disabled, every click and key for it is dropped from the queue (none is kept for later), it goes
// on painting and shows the busy cursor; the progress window opens as RunOperationApart says.
class TWin32OperationView final : public TOperationView {
 public:
  TWin32OperationView(HINSTANCE instance, HWND main_window, HWND wake_window, HFONT font,
                      std::string caption);
  ~TWin32OperationView() override;

  void BeginOperation() override;
  void HandleMessagesForAWhile() override;
  void Wake() override;
  void ShowProgress(const TProgressWindowState& state, const std::function<void()>& cancel) override;
  void EndOperation() override;

  // While it is open.
  const TProgressWindow* Window() const { return window_.get(); }

 private:
  void HandleWaitingMessages();

  HINSTANCE instance_;
  HWND main_window_;
  HWND wake_window_;
  HFONT font_;
  std::string caption_;
  std::unique_ptr<TProgressWindow> window_;
  HWND focus_ = nullptr;
  bool quit_seen_ = false;
  WPARAM quit_code_ = 0;
};
