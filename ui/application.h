#pragma once

#include <exception>
#include <functional>
#include <string>

#include "platform/code_page.h"
#include "store/progress.h"
#include "ui/directory_paths.h"
#include "ui/error_text.h"
#include "ui/program_host.h"

// The program title: the executable's file name, cut at its first full stop, every character
// after the first in lower case. The caption of every error box.
std::string ProgramTitle(const std::string& executable_path, const TPathRules& rules);
std::string ProgramTitle(const std::string& executable_path);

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

// The application object: the program title and the guard around every window event.
class TApplication {
 public:
  TApplication(TProgramHost& host, std::string title) : host_(host), title_(std::move(title)) {}

  const std::string& Title() const { return title_; }

  // Runs one window event's handler. A failure that leaves it is shown and the dispatch ends as
  // if the handler had ended normally: the program goes on. Every std::exception counts, the
  // system's own and the library's (std::bad_alloc among them), and shows its message; anything
  // thrown that is no std::exception is no failure of this program and passes on.
  void Dispatch(const std::function<void()>& handler);

  // Shows a failure's message in the error box, by the full-stop rule of the error box, with the
  // program title as caption.
  void ShowFailure(const std::exception& failure);

  void ProcessPendingMessages() { host_.ProcessPendingMessages(); }
  void RequestQuit() { host_.RequestQuit(); }
  void RunOperation(const std::function<void(TProgressObserver*)>& work) { host_.RunOperation(work); }

 private:
  TProgramHost& host_;
  std::string title_;
};
