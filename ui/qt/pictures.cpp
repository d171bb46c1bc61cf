#include "ui/qt/pictures.h"

#include <array>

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
  // In the order of TFolderPicture, made at the first use.
  static const std::array<QImage, 3> images = [] {
    std::array<QImage, 3> made;
    for (const auto which :
         {TFolderPicture::kOpenFolder, TFolderPicture::kCurrentFolder, TFolderPicture::kClosedFolder}) {
      made[static_cast<std::size_t>(which)] = ImageOf(FolderPictureOf(which));
    }
    return made;
  }();
  return images[static_cast<std::size_t>(picture)];
}

QImage ProgramIcon() {
  return ImageOf(ProgramIconPicture());
}
