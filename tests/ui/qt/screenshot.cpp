// Takes the README's picture of the desktop program: the real program, run in this process on a
// demonstration FA directory and lib folder in a temporary directory, with the lib folder opened
// in the source tree by a double-click as a user opens it. Not part of the shipped program. With
// --wine-prefix the start directory stands for a home directory with dot folders, the FA
// directory lies in its Wine prefix, .wine/drive_c/Games/FA, and the picture shows the hidden
// folders switched on by Ctrl+H in both trees.
//
//   QT_QPA_PLATFORM=offscreen build/linux/bin/dorvane_screenshot docs/linux-window.png
//   QT_QPA_PLATFORM=offscreen build/linux/bin/dorvane_screenshot --wine-prefix docs/linux-wine-prefix.png
//   QT_QPA_PLATFORM=offscreen build/linux/bin/dorvane_screenshot --progress docs/linux-progress.png
//
// With --progress the picture is of the progress window over the main window, during an install
// that the helper plays itself (412 of 1000 files, one of them half copied), its clock set past
// the window's delay.
//
// With --dark the picture is of the window in a dark palette, as a dark desktop theme gives it.
// The scale factor is Qt's own: QT_SCALE_FACTOR=1.5 takes the picture at one and a half times the
// size, in the screen's pixels.
//
//   QT_QPA_PLATFORM=offscreen build/linux/bin/dorvane_screenshot --dark docs/linux-window-dark.png
//   QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=1.5 build/linux/bin/dorvane_screenshot out.png
#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/current_directory.h"
#include "tests/support/lib_folders.h"
#include "tests/ui/qt/qt_test_support.h"
#include "ui/qt/directory_tree_view.h"

namespace fs = std::filesystem;

namespace {

// A start directory with an FA installation and the libs beside it; in a Wine prefix, the start
// directory stands for the home directory.
std::optional<test::LibFolders> MakeDemo(bool wine_prefix) {
  std::string pattern = (fs::temp_directory_path() / "dorvane-demo-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return std::nullopt;
  try {
    const test::LibFolders demo(
        fs::canonical(pattern).string(),
        wine_prefix ? test::LibFolders::FaPlace::kInAWinePrefix : test::LibFolders::FaPlace::kBesideTheLibs,
        test::LibFolders::Files::kShowcase);
    demo.RememberFa();
    return demo;
  } catch (const fs::filesystem_error& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    return std::nullopt;
  }
}

// A dark palette as dark desktop themes give one: light text on dark grey, the selection in blue.
QPalette DarkPalette() {
  QPalette dark;
  const QColor window(0x35, 0x35, 0x35), base(0x24, 0x24, 0x24), text(0xE6, 0xE6, 0xE6);
  for (const auto role : {QPalette::Window, QPalette::Button}) dark.setColor(role, window);
  for (const auto role : {QPalette::Base, QPalette::AlternateBase}) dark.setColor(role, base);
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    dark.setColor(role, text);
  dark.setColor(QPalette::Highlight, QColor(0x2A, 0x6F, 0xC9));
  dark.setColor(QPalette::HighlightedText, Qt::white);
  dark.setColor(QPalette::Light, window.lighter(150));
  dark.setColor(QPalette::Midlight, window.lighter(125));
  dark.setColor(QPalette::Mid, window.darker(125));
  dark.setColor(QPalette::Dark, window.darker(150));
  dark.setColor(QPalette::Shadow, Qt::black);
  return dark;
}

}  // namespace

// Plays an install into `fa` until the picture is taken, and grabs the progress window over the
// main window as the user sees the two.
bool SaveProgressPicture(TQtHost& host, TQtMainWindow& window, const fs::path& fa, const QString& output) {
  const auto start = std::chrono::steady_clock::now();
  // The window's rule reads the clock once at the start, then always two seconds later.
  auto calls = std::make_shared<int>(0);
  host.SetClock([start, calls] { return start + std::chrono::seconds((*calls)++ == 0 ? 0 : 2); });
  bool saved = false;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    TQtOperationView* operation = host.Operation();
    TProgressWindow* progress = operation ? operation->Window() : nullptr;
    if (progress == nullptr || !progress->isVisible()) return;
    look.stop();
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    const QPoint at = progress->geometry().topLeft() - window.geometry().topLeft();
    painter.drawPixmap(at, progress->grab());
    // The offscreen platform draws no frames; a line stands for the progress window's.
    painter.setPen(QColor(96, 96, 96));
    painter.drawRect(QRect(at, progress->size()).adjusted(-1, -1, 0, 0));
    painter.end();
    saved = picture.save(output, "PNG");
    progress->CancelButton().click();
  });
  look.start(20);
  try {
    host.RunOperation([&](TProgressObserver* observer) {
      observer->Planned(TProgressObserver::Phase::kInstall, 1000, 1000ull * 4 * 1024 * 1024);
      for (int i = 0; i < 411; ++i) {
        observer->FileBegun((fa / "tile.tex").string(), 4 * 1024 * 1024);
        observer->FileDone();
      }
      observer->FileBegun((fa / "sandstorm.wav").string(), 4 * 1024 * 1024);
      observer->FileProgress(2 * 1024 * 1024);
      while (!observer->CancelRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
  } catch (const std::exception&) {
  }
  return saved;
}

int main(int argc, char** argv) {
  const std::string option = argc == 3 ? std::string(argv[1]) : std::string();
  const bool wine_prefix = option == "--wine-prefix";
  const bool progress = option == "--progress";
  const bool dark = option == "--dark";
  if (argc != 2 && !wine_prefix && !progress && !dark) {
    std::fprintf(stderr, "usage: %s [--wine-prefix | --progress | --dark] OUTPUT.png\n", argv[0]);
    return 2;
  }
  const std::string output = fs::absolute(argv[argc - 1]).string();
  int qt_argc = 1;
  QApplication application(qt_argc, argv);
  if (dark) QApplication::setPalette(DarkPalette());

  const auto demo = MakeDemo(wine_prefix);
  if (!demo) {
    std::fprintf(stderr, "%s: cannot make the demonstration directory\n", argv[0]);
    return 1;
  }
  const fs::path root = demo->Root();
  test::CurrentDirectoryGuard back;
  fs::current_path(root);

  bool saved = false;
  const test::QtRun run =
      test::RunDesktopProgram((root / "dorvane").string(), [&](TQtHost& host, TQtMainWindow& window) {
        auto& source = static_cast<TDirectoryTreeView&>(window.Widget(TControlId::kDirectoryListBox1));
        if (wine_prefix) {
          // The source tree stays in the home directory, whose dot folders now show.
          test::PressKey(window, Qt::Key_H, Qt::ControlModifier);
        } else {
          test::OpenEntry(source, "libs");
          test::OpenEntry(source, "desert");
        }
        if (progress) {
          saved = SaveProgressPicture(host, window, demo->Fa(), QString::fromStdString(output));
        } else {
          saved = window.grab().save(QString::fromStdString(output), "PNG");
        }
        window.close();
      });

  back.Restore();
  fs::remove_all(root);
  if (!run.window_became_active || !saved) {
    std::fprintf(stderr, "%s: no picture taken\n", argv[0]);
    return 1;
  }
  return 0;
}
