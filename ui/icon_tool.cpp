// Writes the program icon's files from its picture; used by the build only, and by hand for the
// Windows program's icon, which is kept in the tree (ui/win32/dorvane.ico):
//   dorvane_icon_tool OUTPUT.png [SIZE]   the desktop's icon, SIZE a multiple of 32 (32 if left out)
//   dorvane_icon_tool OUTPUT.ico          the Windows program's icon
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "ui/icon_files.h"
#include "ui/pictures.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT.png [SIZE] | OUTPUT.ico\n", argv[0]);
    return 2;
  }
  const TPicture& icon = ProgramIconPicture();
  const std::string_view output = argv[1];
  std::string file;
  if (output.ends_with(".ico")) {
    if (argc != 2) {
      std::fprintf(stderr, "%s: an icon file has the picture's own size\n", argv[0]);
      return 2;
    }
    file = WindowsIconFile(icon);
  } else {
    const int size = argc == 3 ? std::atoi(argv[2]) : icon.Width();
    if (size <= 0 || size % icon.Width() != 0) {
      std::fprintf(stderr, "%s: the size %s is no multiple of %d\n", argv[0], argv[2], icon.Width());
      return 2;
    }
    file = PngFile(icon, size / icon.Width());
  }
  std::ofstream out(argv[1], std::ios::binary);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
