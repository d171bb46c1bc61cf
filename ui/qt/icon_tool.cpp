// Writes the program's icon as a PNG file for the desktop's icon theme; used by the build only.
// The larger sizes are the same 32 x 32 picture with each pixel made a square of pixels, so that
// every size shows the same icon, as sharp as the window's.
#include <cstdio>
#include <cstdlib>

#include "ui/qt/pictures.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT.png [SIZE]   (SIZE a multiple of 32, 32 if left out)\n", argv[0]);
    return 2;
  }
  QImage icon = ProgramIcon();
  if (argc == 3) {
    const int size = std::atoi(argv[2]);
    if (size <= 0 || size % icon.width() != 0) {
      std::fprintf(stderr, "%s: the size %s is no multiple of %d\n", argv[0], argv[2], icon.width());
      return 2;
    }
    icon = icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  }
  if (!icon.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
