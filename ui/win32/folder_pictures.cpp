#include "ui/win32/folder_pictures.h"

#include <cstdint>
#include <cstring>

#include "ui/control_table.h"
#include "ui/pictures.h"
#include "ui/win32/win32_error.h"

namespace {

constexpr int kWidth = kFolderPictureWidth;
constexpr int kHeight = kFolderPictureHeight;

HBITMAP ColourBitmap(const TPicture& picture) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = -kHeight;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) RaiseLastWin32Error("CreateDIBSection");
  auto* pixels = static_cast<std::uint32_t*>(bits);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Black where the picture is transparent; a DIB holds blue, green, red from the lowest byte up.
      const TColour colour = picture.TransparentAt(x, y) ? TColour{} : picture.ColourAt(x, y);
      pixels[y * kWidth + x] = colour.blue | colour.green << 8 | colour.red << 16;
    }
  }
  ::GdiFlush();
  return bitmap;
}

HBITMAP MaskBitmap(const TPicture& picture) {
  // A monochrome bitmap's rows are whole 16-bit words, the leftmost pixel in the highest bit.
  std::array<std::uint8_t, 2 * kHeight> bits{};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (picture.TransparentAt(x, y)) bits[2 * y + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  }
  const HBITMAP mask = ::CreateBitmap(kWidth, kHeight, 1, 1, bits.data());
  if (mask == nullptr) RaiseLastWin32Error("CreateBitmap");
  return mask;
}

}  // namespace

TFolderPictures::TFolderPictures() {
  try {
    for (const auto picture :
         {TFolderPicture::kOpenFolder, TFolderPicture::kCurrentFolder, TFolderPicture::kClosedFolder}) {
      auto& bitmaps = bitmaps_[static_cast<std::size_t>(picture)];
      bitmaps.colour = ColourBitmap(FolderPictureOf(picture));
      bitmaps.mask = MaskBitmap(FolderPictureOf(picture));
    }
  } catch (...) {
    Release();
    throw;
  }
}

TFolderPictures::~TFolderPictures() {
  Release();
}

void TFolderPictures::Release() noexcept {
  for (auto& bitmaps : bitmaps_) {
    if (bitmaps.colour != nullptr) ::DeleteObject(bitmaps.colour);
    if (bitmaps.mask != nullptr) ::DeleteObject(bitmaps.mask);
    bitmaps = {};
  }
}

void TFolderPictures::Draw(HDC dc, TFolderPicture picture, int left, int top) const {
  const auto& bitmaps = bitmaps_[static_cast<std::size_t>(picture)];
  const HDC memory = ::CreateCompatibleDC(dc);
  if (memory == nullptr) return;  // a picture less is no failure of the program
  // The mask clears the picture's pixels to black, and the colours are then laid into them. A
  // monochrome bitmap takes the text and background colours of the target, which must be black
  // and white for that.
  const COLORREF text = ::SetTextColor(dc, RGB(0, 0, 0));
  const COLORREF background = ::SetBkColor(dc, RGB(255, 255, 255));
  const HGDIOBJ before = ::SelectObject(memory, bitmaps.mask);
  ::BitBlt(dc, left, top, kWidth, kHeight, memory, 0, 0, SRCAND);
  ::SelectObject(memory, bitmaps.colour);
  ::BitBlt(dc, left, top, kWidth, kHeight, memory, 0, 0, SRCPAINT);
  ::SelectObject(memory, before);
  ::DeleteDC(memory);
  ::SetTextColor(dc, text);
  ::SetBkColor(dc, background);
}
