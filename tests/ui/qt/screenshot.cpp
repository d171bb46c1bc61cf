// Takes the README's picture of the desktop program: the real program, run in this process on a
// demonstration FA directory and lib folder in a temporary directory, with the lib folder opened
// in the source tree by a double-click as a user opens it. Not part of the shipped program. With
// --wine-prefix the start directory stands for a home directory with dot folders, the FA
// directory lies in its Wine prefix, .wine/drive_c/Games/FA, and the picture shows the hidden
// folders switched on by Ctrl+H in both trees.
//
//   QT_QPA_PLATFORM=offscreen build/linux/bin/dorvane_screenshot docs/linux-window.png
//   QT_QPA_PLATFORM=offscreen build/linux/bin/dorvane_screenshot --wine-prefix docs/linux-wine-prefix.png
#include <QApplication>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/ui/qt/qt_test_support.h"
#include "ui/qt/directory_tree_view.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A start directory with an FA installation and two libs beside it; in a Wine prefix, the start
// directory stands for the home directory.
fs::path MakeDemo(bool wine_prefix) {
  std::string pattern = (fs::temp_directory_path() / "dorvane-demo-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  const fs::path root = fs::canonical(pattern);
  const fs::path fa = wine_prefix ? root / ".wine" / "drive_c" / "Games" / "FA" : root / "fa";
  fs::create_directories(fa / "maps");
  if (wine_prefix) {
    for (const char* folder : {".cache", ".config", ".local/share/Steam", ".wine/drive_c/windows"})
      fs::create_directories(root / folder);
  }
  Write(fa / "fa.exe", "fa");
  Write(fa / "units.dat", "units");
  for (const char* lib : {"desert", "forest", "winter"}) fs::create_directories(root / "libs" / lib);
  for (const char* file : {"desert.dll", "dunes.tex", "oasis.tex", "readme.txt", "sandstorm.wav"})
    Write(root / "libs" / "desert" / file, file);
  Write(root / "dorvane.ini", fa.string() + "\r\n");
  return root;
}

}  // namespace

int main(int argc, char** argv) {
  const bool wine_prefix = argc == 3 && std::string(argv[1]) == "--wine-prefix";
  if (argc != 2 && !wine_prefix) {
    std::fprintf(stderr, "usage: %s [--wine-prefix] OUTPUT.png\n", argv[0]);
    return 2;
  }
  const std::string output = fs::absolute(argv[argc - 1]).string();
  int qt_argc = 1;
  QApplication application(qt_argc, argv);

  const fs::path demo = MakeDemo(wine_prefix);
  if (demo.empty()) {
    std::fprintf(stderr, "%s: cannot make the demonstration directory\n", argv[0]);
    return 1;
  }
  const fs::path before = fs::current_path();
  fs::current_path(demo);

  bool saved = false;
  const test::QtRun run =
      test::RunDesktopProgram((demo / "dorvane").string(), [&](TQtHost&, TMainWindow& window) {
        auto& source = static_cast<TDirectoryTreeView&>(window.Widget(TControlId::kDirectoryListBox1));
        if (wine_prefix) {
          // The source tree stays in the home directory, whose dot folders now show.
          test::PressKey(window, Qt::Key_H, Qt::ControlModifier);
        } else {
          test::OpenEntry(source, "libs");
          test::OpenEntry(source, "desert");
        }
        saved = window.grab().save(QString::fromStdString(output), "PNG");
        window.close();
      });

  fs::current_path(before);
  fs::remove_all(demo);
  if (!run.window_became_active || !saved) {
    std::fprintf(stderr, "%s: no picture taken\n", argv[0]);
    return 1;
  }
  return 0;
}
