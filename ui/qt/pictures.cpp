#include "ui/qt/pictures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "ui/pictures.h"

namespace {

// Every pixel of the grid as a square of `scale` pixels; the palette's black is `outline`.
QImage ImageOf(const TPicture& picture, int scale = 1, QColor outline = Qt::black) {
  QImage image(picture.Width() * scale, picture.Height() * scale, QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const int grid_x = x / scale;
      const int grid_y = y / scale;
      if (picture.TransparentAt(grid_x, grid_y)) {
        image.setPixel(x, y, qRgba(0, 0, 0, 0));
        continue;
      }
      if (picture.IndexAt(grid_x, grid_y) == 0) {
        image.setPixel(x, y, outline.rgba());
        continue;
      }
      const TColour colour = picture.ColourAt(grid_x, grid_y);
      image.setPixel(x, y, qRgb(colour.red, colour.green, colour.blue));
    }
  }
  return image;
}

QImage MadeFolderPicture(TFolderPicture which, qreal ratio, QColor outline) {
  const TPicture& picture = FolderPictureOf(which);
  const int whole = static_cast<int>(std::lround(ratio));
  QImage image;
  if (whole >= 1 && std::abs(ratio - whole) < 0.01) {
    image = ImageOf(picture, whole, outline);
  } else {
    // Made from the grid at twice the size, or more where the screen asks for it, and brought to
    // the screen's pixels by averaging.
    const int scale = std::max(2, static_cast<int>(std::ceil(ratio)));
    const QSize device(static_cast<int>(std::lround(picture.Width() * ratio)),
                       static_cast<int>(std::lround(picture.Height() * ratio)));
    image = ImageOf(picture, scale, outline)
                .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                .scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  image.setDevicePixelRatio(ratio);
  return image;
}

}  // namespace

QImage FolderPicture(TFolderPicture picture, qreal device_pixel_ratio, QColor outline) {
  // Made at the first use for each screen and palette; there are few of either.
  static std::map<std::tuple<int, int, QRgb>, QImage> made;
  const int ratio_key = static_cast<int>(std::lround(device_pixel_ratio * 100));
  const auto key = std::make_tuple(static_cast<int>(picture), ratio_key, outline.rgba());
  auto found = made.find(key);
  if (found == made.end())
    found = made.emplace(key, MadeFolderPicture(picture, device_pixel_ratio, outline)).first;
  return found->second;
}

QImage ProgramIcon() {
  return ImageOf(ProgramIconPicture());
}
