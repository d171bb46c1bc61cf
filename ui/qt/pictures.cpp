#include "ui/qt/pictures.h"

#include "ui/pictures.h"

namespace {

QImage ImageOf(const TPicture& picture) {
  QImage image(picture.Width(), picture.Height(), QImage::Format_ARGB32);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      if (picture.TransparentAt(x, y)) {
        image.setPixel(x, y, qRgba(0, 0, 0, 0));
        continue;
      }
      const TColour colour = picture.ColourAt(x, y);
      image.setPixel(x, y, qRgb(colour.red, colour.green, colour.blue));
    }
  }
  return image;
}

}  // namespace

const QImage& FolderPicture(TFolderPicture picture) {
  static const QImage open = ImageOf(FolderPictureOf(TFolderPicture::kOpenFolder));
  static const QImage current = ImageOf(FolderPictureOf(TFolderPicture::kCurrentFolder));
  static const QImage closed = ImageOf(FolderPictureOf(TFolderPicture::kClosedFolder));
  switch (picture) {
    case TFolderPicture::kOpenFolder:
      return open;
    case TFolderPicture::kCurrentFolder:
      return current;
    case TFolderPicture::kClosedFolder:
      break;
  }
  return closed;
}

QImage ProgramIcon() {
  return ImageOf(ProgramIconPicture());
}
