#pragma once

#include <string>

#include "ui/pictures.h"

// The program icon as the files that the programs are shipped with, written from its picture by
// the build's icon tool (ui/icon_tool.cpp).

// A Windows icon file: the picture alone, four bits a pixel in the classic palette, with the mask
// that makes its transparent pixels transparent. The resource compiler takes it for "MAINICON".
std::string WindowsIconFile(const TPicture& picture);

// A PNG file of the picture for the desktop's icon theme, each pixel made a square of `scale` x
// `scale` equal pixels, so that every size shows the same picture as sharp as the window does.
std::string PngFile(const TPicture& picture, int scale);
