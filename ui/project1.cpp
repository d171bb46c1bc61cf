/*
 * Builds the program and runs it through the host from start-up to the end of the message loop. A
 * failure outside any window event becomes the start-up failure box and exit code 1. Each start-up
 * step is its own function, and its address is stored before it runs so that the box can name the
 * step that raised.
 */
#include "ui/project1.h"

#include "platform/code_page.h"
#include "platform/executable.h"
#include "store/io_error.h"
#include "ui/control_table.h"

// The members are built in their declared order, with the application before the state and the
// form last, because the form takes both of them.
TProgram::TProgram(TProgramHost& host, const std::string& executable_path)
    : host_(host), application_(host, ProgramTitle(executable_path)), form_(state_, application_) {}

void TProgram::MainWindowActivated() {
  // Every later activation returns here, so the focus and FormActivate happen once in a run.
  if (activated_) return;
  activated_ = true;
  // The focus moves before FormActivate runs and outside the guard.
  host_.FocusControl(FirstInTabOrder());
  Dispatch([this] { form_.FormActivate(&form_); });
}

namespace {

// The start-up steps. C++ does not tell where a failure arose, so the start-up failure box names
// the entry of the step that raised it.
std::unique_ptr<TProgram> CreateProgram(TProgramHost& host, const std::string& executable_path) {
  return std::make_unique<TProgram>(host, executable_path);
}

void CreateMainWindow(TProgramHost& host, TProgram& program) {
  host.CreateMainWindow(program);
}
void ShowMainWindow(TProgramHost& host) {
  host.ShowMainWindow();
}
void RunMessageLoop(TProgramHost& host) {
  host.RunMessageLoop();
}

template <class Function>
const void* CodeAddress(Function* function) {
  return reinterpret_cast<const void*>(function);
}

// Destroys the main window before the models it draws, however the run ends.
class MainWindowScope {
 public:
  explicit MainWindowScope(TProgramHost& host) : host_(host) {}
  MainWindowScope(const MainWindowScope&) = delete;
  MainWindowScope& operator=(const MainWindowScope&) = delete;
  ~MainWindowScope() { host_.DestroyMainWindow(); }

 private:
  TProgramHost& host_;
};

}  // namespace

int RunProgram(TProgramHost& host, const std::string& executable_path) {
  // The step starts at CreateProgram, so a failure in TProgram's constructor names that step.
  const void* step = CodeAddress(&CreateProgram);
  try {
    const auto program = CreateProgram(host, executable_path);
    step = CodeAddress(&CreateMainWindow);
    CreateMainWindow(host, *program);
    // The scope is declared only after the window exists, so a failed CreateMainWindow destroys
    // nothing. It is destroyed before the program, so the window goes before the models it draws.
    const MainWindowScope window(host);
    step = CodeAddress(&ShowMainWindow);
    ShowMainWindow(host);
    step = CodeAddress(&RunMessageLoop);
    RunMessageLoop(host);
    return 0;
  } catch (const std::exception& failure) {
    // By now the window and the program are already released, and the step names the last step
    // entered.
    host.ShowStartupFailureBox(
        kStartupFailureCaption,
        StartupFailureText(FailureClassName(failure), TPathRules::Native().FileNameOf(executable_path), step,
                           FailureMessage(failure), platform::SystemLeadBytes()));
    return 1;
  }
}

int RunProgram(TProgramHost& host) {
  const auto path = platform::ExecutablePath();
  // With no executable path known, the program runs with an empty path.
  return RunProgram(host, path ? *path : std::string());
}
