#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "ui/directory_list_box.h"

// The program's pictures as data, so that both programs show the same ones: the three folder
// pictures of the directory trees and the program icon. A view only converts them into its
// toolkit's images, and the icon files are written from them (ui/icon_files.h).

struct TColour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

// The sixteen colours that every display has, in the order of their indexes in a bitmap of 16
// colours. Every picture keeps to them, so that the icon is one of 16 colours as Windows expects.
inline constexpr std::array<TColour, 16> kClassicPalette = {{
    {0x00, 0x00, 0x00},  // black
    {0x80, 0x00, 0x00},  // maroon
    {0x00, 0x80, 0x00},  // green
    {0x80, 0x80, 0x00},  // olive
    {0x00, 0x00, 0x80},  // navy
    {0x80, 0x00, 0x80},  // purple
    {0x00, 0x80, 0x80},  // teal
    {0xC0, 0xC0, 0xC0},  // silver
    {0x80, 0x80, 0x80},  // grey
    {0xFF, 0x00, 0x00},  // red
    {0x00, 0xFF, 0x00},  // lime
    {0xFF, 0xFF, 0x00},  // yellow
    {0x00, 0x00, 0xFF},  // blue
    {0xFF, 0x00, 0xFF},  // fuchsia
    {0x00, 0xFF, 0xFF},  // aqua
    {0xFF, 0xFF, 0xFF},  // white
}};

// A picture drawn as text, one character a pixel, row by row from the top: '.' is transparent,
// and each letter a colour of the palette ('k' black, 'o' olive, 'y' yellow, 'w' white, 'g'
// green, 'G' lime).
class TPicture {
 public:
  static constexpr int kTransparent = -1;

  constexpr explicit TPicture(std::span<const std::string_view> rows) : rows_(rows) {}

  constexpr int Width() const { return rows_.empty() ? 0 : static_cast<int>(rows_[0].size()); }
  constexpr int Height() const { return static_cast<int>(rows_.size()); }

  // The palette index of a pixel, or kTransparent.
  constexpr int IndexAt(int x, int y) const { return IndexOf(rows_[y][x]); }
  constexpr bool TransparentAt(int x, int y) const { return IndexAt(x, y) == kTransparent; }
  // The colour of a pixel that is not transparent.
  constexpr TColour ColourAt(int x, int y) const { return kClassicPalette[IndexAt(x, y)]; }

  // Every row as wide as the first and every character one of the picture's.
  constexpr bool WellFormed() const {
    for (const auto row : rows_) {
      if (static_cast<int>(row.size()) != Width()) return false;
      for (const char pixel : row) {
        if (pixel != '.' && IndexOf(pixel) == kTransparent) return false;
      }
    }
    return true;
  }

 private:
  static constexpr int IndexOf(char pixel) {
    switch (pixel) {
      case 'k':
        return 0;
      case 'g':
        return 2;
      case 'o':
        return 3;
      case 'G':
        return 10;
      case 'y':
        return 11;
      case 'w':
        return 15;
      default:
        return kTransparent;
    }
  }

  std::span<const std::string_view> rows_;
};

const TPicture& FolderPictureOf(TFolderPicture picture);

// The program's icon, 32 x 32 pixels. The window's taskbar entry shows it, and the build writes
// it out for the desktop and for the Windows program's resources.
const TPicture& ProgramIconPicture();
