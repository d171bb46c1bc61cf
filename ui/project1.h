#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/application.h"
#include "ui/program_host.h"
#include "ui/program_state.h"
#include "ui/unit1.h"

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
