// The icon files the build writes for the desktop's icon theme: every size is the program's own
// picture, each of its pixels a square of equal pixels, never smoothed into other colours.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include "ui/qt/pictures.h"

namespace {

TEST(IconFilesTest, EverySizeIsTheProgramIconEnlargedPixelForPixel) {
  const QImage picture = ProgramIcon().convertToFormat(QImage::Format_ARGB32);
  for (const int size : {32, 64, 128}) {
    SCOPED_TRACE(size);
    const QString path = QString(DORVANE_ICON_DIR "/%1x%1/dorvane.png").arg(size);
    const QImage icon = QImage(path).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(icon.isNull()) << path.toStdString() << " cannot be read";
    ASSERT_EQ(icon.size(), QSize(size, size));
    const int factor = size / picture.width();
    int differing = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) differing += icon.pixel(x, y) != picture.pixel(x / factor, y / factor);
    }
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
