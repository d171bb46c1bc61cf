#pragma once

#include <QImage>

#include "ui/directory_list_box.h"

// The pictures of ui/pictures.h as Qt images, with a transparent background.

// The three folder pictures of the directory trees, kFolderPictureWidth x kFolderPictureHeight
// pixels each.
const QImage& FolderPicture(TFolderPicture picture);

// The program's icon, 32 x 32 pixels, which the window's taskbar entry shows.
QImage ProgramIcon();
