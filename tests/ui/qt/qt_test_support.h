#pragma once

#include <QMessageBox>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "ui/qt/main_window.h"
#include "ui/qt/qt_host.h"

class TDirectoryListBox;
class TDirectoryTreeView;

namespace test {

// How an in-process run of the desktop program went.
struct QtRun {
  int exit_code = -1;
  bool window_became_active = false;
  // False when the program was still running after the script and had to be stopped.
  bool ended_by_itself = false;
};

using QtScript = std::function<void(TQtHost& host, TQtMainWindow& window)>;

// Runs the desktop program from its start to its end, in this process, as the program's main()
// does. The script runs inside the program's event loop once the main window is shown and active.
QtRun RunDesktopProgram(const std::string& executable_path, const QtScript& script);

// What a message box showed, and how.
struct ShownBox {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  Qt::WindowModality modality = Qt::NonModal;
  bool has_owner = false;
};

// Answers every message box that opens while it lives as a user pressing OK would, after noting
// what it showed and running `while_open` with the box still open.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(std::function<void(QMessageBox&)> while_open = {});

  std::vector<ShownBox> boxes;

 private:
  std::function<void(QMessageBox&)> while_open_;
  QTimer watch_;
  bool answering_ = false;
};

// User input that goes the way of the window system: it reaches only a window that takes input,
// the focus widget for keys and the widget under the point for the mouse.
void ClickAt(QWidget& widget, QPoint point = {});
void DoubleClickAt(QWidget& widget, QPoint point);
void PressKey(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The object name of the widget with the keyboard focus, or "(none)".
QString FocusName();

// The index of the entry with that name, or the entry count when no entry has it.
std::size_t EntryIndex(const TDirectoryListBox& tree, const std::string& name);
// The middle of an entry's row in the tree's viewport.
QPoint EntryPoint(const TDirectoryTreeView& view, std::size_t index);
// Opens an entry as a user does: a double-click on its row.
void OpenEntry(TDirectoryTreeView& view, const std::string& name);

}  // namespace test
