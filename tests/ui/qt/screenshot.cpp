// Takes the README's picture of the desktop program: the real program, run in this process on a
// demonstration FA directory and lib folder in a temporary directory, with the lib folder opened
// in the source tree by a double-click as a user opens it. Not part of the shipped program.
//
//   QT_QPA_PLATFORM=offscreen build/linux/bin/dorvane_screenshot docs/linux-window.png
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

// A start directory with an FA installation and two libs beside it.
fs::path MakeDemo() {
  std::string pattern = (fs::temp_directory_path() / "dorvane-demo-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  const fs::path root = fs::canonical(pattern);
  fs::create_directories(root / "fa" / "maps");
  Write(root / "fa" / "fa.exe", "fa");
  Write(root / "fa" / "units.dat", "units");
  for (const char* lib : {"desert", "forest", "winter"}) fs::create_directories(root / "libs" / lib);
  for (const char* file : {"desert.dll", "dunes.tex", "oasis.tex", "readme.txt", "sandstorm.wav"})
    Write(root / "libs" / "desert" / file, file);
  Write(root / "dorvane.ini", (root / "fa").string() + "\r\n");
  return root;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  const std::string output = fs::absolute(argv[1]).string();
  int qt_argc = 1;
  QApplication application(qt_argc, argv);

  const fs::path demo = MakeDemo();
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
        test::OpenEntry(source, "libs");
        test::OpenEntry(source, "desert");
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
