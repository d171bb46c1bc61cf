#pragma once

#include <functional>
#include <string>

#include "store/progress.h"
#include "ui/control_table.h"

class TProgram;

// The toolkit's side of the program: the application's services and the main window's widgets.
// Each program's host (TQtHost, TWin32Host) implements it thinly and forwards every user action to
// the models, each through TProgram::Dispatch; it decides nothing of its own. The application
// object (TApplication) uses its services, the program (RunProgram) the main window's life.
class TProgramHost {
 public:
  virtual ~TProgramHost() = default;

  // --- The application's services ---

  // Shows the error box and returns when the user dismissed it: the text and caption as given,
  // the OK button and the stop icon, owned by the application window, shown on the monitor of
  // the window that was active. A mouse capture in progress is cancelled first; while the box is
  // open the program's other windows take no input; afterwards the window that was active is
  // active again, with the focus where it was.
  virtual void ShowErrorBox(const std::string& caption, const std::string& text) = 0;
  // The same box with the information icon instead, for a notice of what the user asked for
  // (FailureBoxIcon). A host without its own shows the error box.
  virtual void ShowNoticeBox(const std::string& caption, const std::string& text) {
    ShowErrorBox(caption, text);
  }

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

  // --- The main window's life ---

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
