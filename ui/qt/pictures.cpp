#include "ui/qt/pictures.h"

#include <QColor>
#include <QPainter>
#include <QPolygon>
#include <array>
#include <string_view>

namespace {

// Pixel art, one character a pixel: '.' transparent, 'k' black, 'o' olive, 'y' yellow, 'w' white.
using TFolderArt = std::array<std::string_view, kFolderPictureHeight>;

constexpr bool FitsThePicture(const TFolderArt& art) {
  for (const auto row : art) {
    if (row.size() != kFolderPictureWidth) return false;
  }
  return true;
}

constexpr TFolderArt kClosedFolder = {
    "................",  //
    "..kkkkk.........",  //
    ".kwyyyyk........",  //
    "kwyyyyyykkkkkkk.",  //
    "kwwwwwwwwwwwwwyk",  //
    "kwyyyyyyyyyyyyok",  //
    "kwyyyyyyyyyyyyok",  //
    "kwyyyyyyyyyyyyok",  //
    "kwyyyyyyyyyyyyok",  //
    "kwyyyyyyyyyyyyok",  //
    "kwyyyyyyyyyyyyok",  //
    "kwyyyyyyyyyyyyok",  //
    "kyoooooooooooook",  //
    "kkkkkkkkkkkkkkkk",  //
    "................",  //
};

// Its front flap tipped forward: a folder on the way from the root to the current one.
constexpr TFolderArt kOpenFolder = {
    "................",  //
    "..kkkkk.........",  //
    ".kwyyyyk........",  //
    "kwyyyyyykkkkkk..",  //
    "kwyyyyyyyyyyyyk.",  //
    "kwyyykkkkkkkkkkk",  //
    "kwyykwwwwwwwwwwk",  //
    "kwykwyyyyyyyyyk.",  //
    "kwykyyyyyyyyyyk.",  //
    "kykwyyyyyyyyyk..",  //
    "kykyyyyyyyyyyk..",  //
    "kkwyyyyyyyyyk...",  //
    "kkyyyyyyyyyyk...",  //
    "kkkkkkkkkkkk....",  //
    "................",  //
};

// Open, with a written sheet standing out of it: the folder whose contents are shown.
constexpr TFolderArt kCurrentFolder = {
    "......kkkkkk....",  //
    "..kkkkwwwwwwk...",  //
    ".kwyykwkkkkwk...",  //
    "kwyyykwwwwwwkk..",  //
    "kwyyykwkkkkwwk..",  //
    "kwyyykkkkkkkkkkk",  //
    "kwyykwwwwwwwwwwk",  //
    "kwykwyyyyyyyyyk.",  //
    "kwykyyyyyyyyyyk.",  //
    "kykwyyyyyyyyyk..",  //
    "kykyyyyyyyyyyk..",  //
    "kkwyyyyyyyyyk...",  //
    "kkyyyyyyyyyyk...",  //
    "kkkkkkkkkkkk....",  //
    "................",  //
};

static_assert(FitsThePicture(kClosedFolder) && FitsThePicture(kOpenFolder) && FitsThePicture(kCurrentFolder));

QRgb ColourOf(char pixel) {
  switch (pixel) {
    case 'k':
      return qRgb(0x00, 0x00, 0x00);
    case 'o':
      return qRgb(0x80, 0x80, 0x00);
    case 'y':
      return qRgb(0xFF, 0xFF, 0x00);
    case 'w':
      return qRgb(0xFF, 0xFF, 0xFF);
    default:
      return qRgba(0, 0, 0, 0);
  }
}

QImage FromArt(const TFolderArt& art) {
  QImage image(kFolderPictureWidth, kFolderPictureHeight, QImage::Format_ARGB32);
  for (int y = 0; y < kFolderPictureHeight; ++y) {
    for (int x = 0; x < kFolderPictureWidth; ++x) image.setPixel(x, y, ColourOf(art[y][x]));
  }
  return image;
}

}  // namespace

const QImage& FolderPicture(TFolderPicture picture) {
  static const QImage open = FromArt(kOpenFolder);
  static const QImage current = FromArt(kCurrentFolder);
  static const QImage closed = FromArt(kClosedFolder);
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
  // A folder that a green arrow drops a file set into; solid colours only, so that the picture
  // keeps to the sixteen of the palette.
  const QColor black(0x00, 0x00, 0x00);
  const QColor olive(0x80, 0x80, 0x00);
  const QColor yellow(0xFF, 0xFF, 0x00);
  const QColor white(0xFF, 0xFF, 0xFF);
  const QColor green(0x00, 0x80, 0x00);
  const QColor lime(0x00, 0xFF, 0x00);

  QImage icon(32, 32, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  painter.setRenderHint(QPainter::Antialiasing, false);

  // The folder's tab and body.
  painter.setPen(black);
  painter.setBrush(yellow);
  painter.drawRect(2, 10, 11, 4);
  painter.drawRect(1, 13, 29, 17);
  painter.setPen(white);
  painter.drawLine(2, 14, 29, 14);
  painter.drawLine(2, 14, 2, 29);
  painter.setPen(olive);
  painter.drawLine(3, 29, 29, 29);
  painter.drawLine(29, 15, 29, 29);

  // The arrow, pointing into the folder.
  const QPolygon arrow({{13, 1}, {19, 1}, {19, 11}, {24, 11}, {16, 20}, {8, 11}, {13, 11}});
  painter.setPen(green);
  painter.setBrush(lime);
  painter.drawPolygon(arrow);
  painter.end();
  return icon;
}
