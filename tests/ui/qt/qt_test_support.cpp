#include "tests/ui/qt/qt_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWindow>

#include "ui/directory_list_box.h"
#include "ui/qt/directory_tree_view.h"

namespace test {

QtRun RunDesktopProgram(const std::string& executable_path, const QtScript& script) {
  QtRun run;
  TQtHost host;
  // Dies with the run, and with it any call still queued to it.
  QObject context;
  QMetaObject::invokeMethod(
      &context,
      [&] {
        // Reached in a start-up failure box's loop when the program failed before its window.
        TQtMainWindow* window = host.MainWindow();
        if (!window) return;
        run.window_became_active = QTest::qWaitForWindowActive(window);
        if (run.window_became_active) script(host, *window);
        // Behind any quit request the script made, so that the program ends by itself first.
        QMetaObject::invokeMethod(
            &context,
            [&] {
              if (host.QuitTaken()) return;
              run.ended_by_itself = false;
              QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
  run.ended_by_itself = true;
  run.exit_code = RunProgram(host, executable_path);
  return run;
}

BoxAnswerer::BoxAnswerer(std::function<void(QMessageBox&)> while_open) : while_open_(std::move(while_open)) {
  // A modal box runs its own event loop, in which this looks for it.
  QObject::connect(&watch_, &QTimer::timeout, [this] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || answering_) return;
    answering_ = true;
    boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                     box->windowModality(), box->parentWidget() != nullptr});
    if (while_open_) while_open_(*box);
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
      ok->click();
    } else {
      box->reject();
    }
    answering_ = false;
  });
  watch_.start(10);
}

namespace {

QPoint InWindow(QWidget& widget, QPoint point) {
  if (point.isNull()) point = widget.rect().center();
  return widget.mapTo(widget.window(), point);
}

}  // namespace

void ClickAt(QWidget& widget, QPoint point) {
  QTest::mouseClick(widget.window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, InWindow(widget, point));
}

void DoubleClickAt(QWidget& widget, QPoint point) {
  QTest::mouseDClick(widget.window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                     InWindow(widget, point));
}

void PressKey(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(window.windowHandle(), key, modifiers);
}

QString FocusName() {
  const QWidget* focus = QApplication::focusWidget();
  return focus ? focus->objectName() : QStringLiteral("(none)");
}

std::size_t EntryIndex(const TDirectoryListBox& tree, const std::string& name) {
  const auto& entries = tree.Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].name == name) return i;
  }
  return entries.size();
}

QPoint EntryPoint(const TDirectoryTreeView& view, std::size_t index) {
  // Rows are 16 pixels high from the top of the viewport.
  const int row = static_cast<int>(index) - static_cast<int>(view.FirstVisibleRow());
  return QPoint(40, row * 16 + 8);
}

void OpenEntry(TDirectoryTreeView& view, const std::string& name) {
  const std::size_t index = EntryIndex(view.Model(), name);
  if (index == view.Model().Entries().size()) return;
  DoubleClickAt(*view.viewport(), EntryPoint(view, index));
}

}  // namespace test
