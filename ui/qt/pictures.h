#pragma once

#include <QImage>

#include "ui/directory_list_box.h"

// The three folder pictures of the directory trees, kFolderPictureWidth x kFolderPictureHeight
// pixels each, with a transparent background.
const QImage& FolderPicture(TFolderPicture picture);

// The program's icon: 32 x 32 pixels in the sixteen colours of the classic palette, with a
// transparent background. The window shows it, and the build writes it out for the desktop.
QImage ProgramIcon();
