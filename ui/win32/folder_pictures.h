#pragma once

#include <windows.h>

#include <array>

#include "ui/directory_list_box.h"

// The three folder pictures of the directory trees (ui/pictures.h) as bitmaps, 16 x 15 pixels
// each, drawn over whatever stands behind them (their corners are transparent).
class TFolderPictures {
 public:
  // Raises EWin32Error when the system has no room for the bitmaps.
  TFolderPictures();
  TFolderPictures(const TFolderPictures&) = delete;
  TFolderPictures& operator=(const TFolderPictures&) = delete;
  ~TFolderPictures();

  void Draw(HDC dc, TFolderPicture picture, int left, int top) const;

 private:
  void Release() noexcept;

  struct TBitmaps {
    HBITMAP colour = nullptr;  // black where the picture is transparent
    HBITMAP mask = nullptr;    // white where it is transparent, black where it is drawn
  };
  std::array<TBitmaps, 3> bitmaps_{};
};
