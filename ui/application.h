#pragma once

#include <exception>
#include <functional>
#include <string>

#include "platform/code_page.h"
#include "store/progress.h"
#include "ui/directory_paths.h"

// The program title: the executable's file name, cut at its first full stop, every character
// after the first in lower case. The caption of every error box.
std::string ProgramTitle(const std::string& executable_path, const TPathRules& rules);
std::string ProgramTitle(const std::string& executable_path);

// The message of a failure: Message() of the system's own failures, what() of any other.
std::string FailureMessage(const std::exception& failure);
// The name of a failure's class: ClassName() of the system's own failures, the C++ type's name of
// any other.
std::string FailureClassName(const std::exception& failure);

inline constexpr const char* kStartupFailureCaption = "Anwendungsfehler";

// The text of the box for a failure outside any window event: "Exception %s in Modul %s bei %p."
// with the failure's class, the module's file name and a code address (upper-case hexadecimal,
// as many digits as a pointer has), then a line break ("\n") and the message, which gains a "."
// unless it is empty or already ends in one.
std::string StartupFailureText(const std::string& class_name, const std::string& module_name,
                               const void* address, const std::string& message,
                               const platform::LeadByteTable& lead_bytes);

// What the toolkit does for the application. Each view implements it thinly; none of it decides
// anything.
class TApplicationView {
 public:
  virtual ~TApplicationView() = default;

  // Shows the error box and returns when the user dismissed it: the text and caption as given,
  // the OK button and the stop icon, owned by the application window, shown on the monitor of
  // the window that was active. A mouse capture in progress is cancelled first; while the box is
  // open the program's other windows take no input; afterwards the window that was active is
  // active again, with the focus where it was.
  virtual void ShowErrorBox(const std::string& caption, const std::string& text) = 0;

  // Takes every message already waiting in the program's queue and dispatches it, input
  // included, then returns.
  virtual void ProcessPendingMessages() = 0;

  // Posts the quit request to the program's own queue and returns at once. The message loop ends
  // when it takes it, after every message posted before it.
  virtual void RequestQuit() = 0;

  // Runs an install, uninstall or change and returns when it has ended, raising its failure. A
  // program's window runs it apart from its own thread (RunOperationApart): the window keeps
  // painting, takes no input, and shows the progress window past the delay. Without a window it
  // runs here, unobserved.
  virtual void RunOperation(const std::function<void(TProgressObserver*)>& work) { work(nullptr); }
};

// The application object: the program title and the guard around every window event.
class TApplication {
 public:
  TApplication(TApplicationView& view, std::string title) : view_(view), title_(std::move(title)) {}

  const std::string& Title() const { return title_; }

  // Runs one window event's handler. A failure that leaves it is shown and the dispatch ends as
  // if the handler had ended normally: the program goes on. Every std::exception counts, the
  // system's own and the library's (std::bad_alloc among them), and shows its message; anything
  // thrown that is no std::exception is no failure of this program and passes on.
  void Dispatch(const std::function<void()>& handler);

  // Shows a failure's message in the error box, by the full-stop rule of the error box, with the
  // program title as caption.
  void ShowFailure(const std::exception& failure);

  void ProcessPendingMessages() { view_.ProcessPendingMessages(); }
  void RequestQuit() { view_.RequestQuit(); }
  void RunOperation(const std::function<void(TProgressObserver*)>& work) { view_.RunOperation(work); }

 private:
  TApplicationView& view_;
  std::string title_;
};
