#pragma once

#include <QColor>
#include <QImage>

#include "ui/directory_list_box.h"

// The pictures of ui/pictures.h as Qt images, with a transparent background.

// A folder picture of the directory trees, kFolderPictureWidth x kFolderPictureHeight pixels as
// the painter counts them, made for a screen of the given device pixel ratio: at a whole ratio the
// grid's pixels are repeated, at any other the grid at twice its size is scaled down smoothly, so
// that every outline keeps one thickness. The grid's black outline is drawn in `outline`, so that
// it stays visible on a dark background.
QImage FolderPicture(TFolderPicture picture, qreal device_pixel_ratio = 1, QColor outline = Qt::black);

// The program's icon, 32 x 32 pixels, which the window's taskbar entry shows.
QImage ProgramIcon();
