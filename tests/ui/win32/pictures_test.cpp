// The pictures of ui/pictures.h as the Windows program shows them: the folder pictures through
// their bitmaps and masks, the program icon through the resource built from ui/win32/dorvane.ico.
// Each is drawn over a colour that no picture has, so that a transparent pixel shows it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/pictures.h"
#include "ui/win32/folder_pictures.h"

namespace {

constexpr std::uint32_t kBackground = 0x123456;  // blue, green, red from the lowest byte up

std::uint32_t DibPixelOf(const TColour& colour) {
  return colour.blue | colour.green << 8 | colour.red << 16;
}

// What `draw` leaves on a 32-bit bitmap of the picture's size filled with the background, row by
// row from the top.
std::vector<std::uint32_t> Drawn(int width, int height, const std::function<void(HDC)>& draw) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  EXPECT_NE(bitmap, nullptr);
  if (bitmap == nullptr) return {};
  auto* pixels = static_cast<std::uint32_t*>(bits);
  std::fill(pixels, pixels + width * height, kBackground);
  const HDC dc = ::CreateCompatibleDC(nullptr);
  const HGDIOBJ before = ::SelectObject(dc, bitmap);
  draw(dc);
  ::GdiFlush();
  std::vector<std::uint32_t> drawn(pixels, pixels + width * height);
  ::SelectObject(dc, before);
  ::DeleteDC(dc);
  ::DeleteObject(bitmap);
  return drawn;
}

// The pixels that differ from the picture over the background, as "x,y" for the failure's text.
std::string Differences(const TPicture& picture, const std::vector<std::uint32_t>& drawn) {
  std::string differing;
  if (drawn.size() != static_cast<std::size_t>(picture.Width() * picture.Height())) return "nothing drawn";
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const std::uint32_t expected =
          picture.TransparentAt(x, y) ? kBackground : DibPixelOf(picture.ColourAt(x, y));
      if ((drawn[y * picture.Width() + x] & 0xFFFFFF) != expected) {
        differing += " " + std::to_string(x) + "," + std::to_string(y);
      }
    }
  }
  return differing;
}

TEST(PicturesTest, EachFolderPictureIsDrawnPixelForPixelWithItsCornersTransparent) {
  const TFolderPictures pictures;
  for (const auto which :
       {TFolderPicture::kOpenFolder, TFolderPicture::kCurrentFolder, TFolderPicture::kClosedFolder}) {
    const TPicture& picture = FolderPictureOf(which);
    const auto drawn =
        Drawn(picture.Width(), picture.Height(), [&](HDC dc) { pictures.Draw(dc, which, 0, 0); });
    EXPECT_EQ(Differences(picture, drawn), "") << "folder picture " << static_cast<int>(which);
  }
}

TEST(PicturesTest, TheProgramIconResourceShowsTheProgramIconPicture) {
  const TPicture& picture = ProgramIconPicture();
  const auto icon = static_cast<HICON>(::LoadImageA(::GetModuleHandleA(nullptr), "MAINICON", IMAGE_ICON,
                                                    picture.Width(), picture.Height(), 0));
  ASSERT_NE(icon, nullptr);
  const auto drawn = Drawn(picture.Width(), picture.Height(), [&](HDC dc) {
    ::DrawIconEx(dc, 0, 0, icon, picture.Width(), picture.Height(), 0, nullptr, DI_NORMAL);
  });
  ::DestroyIcon(icon);
  EXPECT_EQ(Differences(picture, drawn), "");
}

}  // namespace
