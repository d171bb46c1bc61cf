#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/application.h"
#include "ui/control_table.h"
#include "ui/program_state.h"
#include "ui/unit1.h"

class TProgram;

// The toolkit's side of the program: the application's services and the main window's widgets.
// A view implements it thinly and forwards every user action to the models, each through
// TProgram::Dispatch; it decides nothing of its own.
class TProgramHost : public TApplicationView {
 public:
  // Builds the main window, hidden, from the control table and over the form's models, and
  // registers with the models to redraw when they change. The models outlive the window.
  virtual void CreateMainWindow(TProgram& program) = 0;

  // Takes the launcher's show request (WindowStateOfShowCode) and shows the main window centred
  // (CenteredPosition), or only the taskbar entry for a minimized start, in which case the window
  // is first shown when the user restores the program. Every activation of the main window, from
  // the first one on, is reported to TProgram::MainWindowActivated; a close of it by the close
  // box, Alt+F4 or a system menu to TProgram::MainWindowClosed.
  virtual void ShowMainWindow() = 0;

  // Takes one message at a time and dispatches it until the quit request arrives, or the
  // system's shutdown or log-off (which the program accepts without saving anything).
  virtual void RunMessageLoop() = 0;

  // Hides and destroys the main window and its widgets, raising no event.
  virtual void DestroyMainWindow() = 0;

  // Gives the keyboard focus to a control of the main window.
  virtual void FocusControl(TControlId control) = 0;

  // The box for a failure outside any window event: no owner, task-modal, the stop icon, the
  // caption and text as given. Returns when the user dismissed it.
  virtual void ShowStartupFailureBox(const std::string& caption, const std::string& text) = 0;
};

// Everything the program owns for its run, in the order it is created: the application object,
// the program state, the main window's form. They are released in the reverse order at shutdown.
class TProgram {
 public:
  TProgram(TProgramHost& host, const std::string& executable_path);
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;

  TApplication& Application() { return application_; }
  TProgramState& State() { return state_; }
  TForm1& Form1() { return form_; }

  // The guard around one window event: see TApplication::Dispatch.
  void Dispatch(const std::function<void()>& handler) { application_.Dispatch(handler); }

  // The main window was activated. Only the first activation of the run does something: the
  // focus goes to the first control of the tab order, then FormActivate runs inside the guard.
  void MainWindowActivated();

  // The main window was closed other than by "Exit": the quit request, with nothing saved.
  void MainWindowClosed() { application_.RequestQuit(); }

 private:
  TProgramHost& host_;
  TApplication application_;
  TProgramState state_;
  TForm1 form_;
  bool activated_ = false;
};

// Runs the program from start to shutdown: 0 after every normal end, 1 after a failure outside
// any window event, which is shown in the start-up failure box first.
int RunProgram(TProgramHost& host);
int RunProgram(TProgramHost& host, const std::string& executable_path);
