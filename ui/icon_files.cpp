#include "ui/icon_files.h"

#include <algorithm>
#include <cstdint>

namespace {

// Little-endian, as every field of a Windows bitmap is.
void AppendLittle(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// Big-endian, as every field of a PNG file is.
void AppendBig(std::string& out, std::uint32_t value) {
  for (int i = 3; i >= 0; --i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// A bitmap's rows are whole 32-bit words.
int RowBytes(int width, int bits_per_pixel) {
  return (width * bits_per_pixel + 31) / 32 * 4;
}

std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const char byte : bytes) {
    crc ^= static_cast<std::uint8_t>(byte);
    for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320 : 0);
  }
  return ~crc;
}

std::uint32_t Adler32(const std::string& bytes) {
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const char byte : bytes) {
    a = (a + static_cast<std::uint8_t>(byte)) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

// A zlib stream of the data in stored blocks, uncompressed: the icon files are small, and so no
// library is needed.
std::string StoredZlibStream(const std::string& data) {
  constexpr std::size_t kBlock = 65535;
  std::string out = "\x78\x01";
  std::size_t at = 0;
  do {
    const std::size_t size = std::min(kBlock, data.size() - at);
    const bool last = at + size == data.size();
    out += static_cast<char>(last ? 1 : 0);
    AppendLittle(out, static_cast<std::uint32_t>(size), 2);
    AppendLittle(out, static_cast<std::uint32_t>(~size & 0xFFFF), 2);
    out.append(data, at, size);
    at += size;
  } while (at < data.size());
  AppendBig(out, Adler32(data));
  return out;
}

void AppendChunk(std::string& png, const char* type, const std::string& body) {
  AppendBig(png, static_cast<std::uint32_t>(body.size()));
  const std::string typed = type + body;
  png += typed;
  AppendBig(png, Crc32(typed));
}

}  // namespace

std::string WindowsIconFile(const TPicture& picture) {
  const int width = picture.Width();
  const int height = picture.Height();
  const int colour_row = RowBytes(width, 4);
  const int mask_row = RowBytes(width, 1);
  // Bottom-up, as bitmaps are stored: the colour indexes, then the mask, in which a set bit
  // marks a transparent pixel (its colour index is black's, 0).
  std::string colours(static_cast<std::size_t>(colour_row * height), '\0');
  std::string mask(static_cast<std::size_t>(mask_row * height), '\0');
  for (int y = 0; y < height; ++y) {
    const int row = height - 1 - y;
    for (int x = 0; x < width; ++x) {
      if (picture.TransparentAt(x, y)) {
        mask[row * mask_row + x / 8] |= static_cast<char>(0x80 >> x % 8);
        continue;
      }
      const int index = picture.IndexAt(x, y);
      colours[row * colour_row + x / 2] |= static_cast<char>(x % 2 == 0 ? index << 4 : index);
    }
  }

  std::string image;
  // BITMAPINFOHEADER: its height counts the colours and the mask.
  AppendLittle(image, 40, 4);
  AppendLittle(image, static_cast<std::uint32_t>(width), 4);
  AppendLittle(image, static_cast<std::uint32_t>(2 * height), 4);
  AppendLittle(image, 1, 2);  // planes
  AppendLittle(image, 4, 2);  // bits a pixel
  AppendLittle(image, 0, 4);  // no compression
  AppendLittle(image, static_cast<std::uint32_t>(colours.size() + mask.size()), 4);
  AppendLittle(image, 0, 4);   // pixels a metre, across
  AppendLittle(image, 0, 4);   // and down
  AppendLittle(image, 16, 4);  // colours used
  AppendLittle(image, 0, 4);   // all of them important
  for (const TColour& colour : kClassicPalette) {
    image += static_cast<char>(colour.blue);
    image += static_cast<char>(colour.green);
    image += static_cast<char>(colour.red);
    image += '\0';
  }
  image += colours;
  image += mask;

  std::string file;
  // ICONDIR and its one ICONDIRENTRY; a width or height of 256 is written as 0.
  AppendLittle(file, 0, 2);
  AppendLittle(file, 1, 2);  // an icon
  AppendLittle(file, 1, 2);  // one image
  file += static_cast<char>(width & 0xFF);
  file += static_cast<char>(height & 0xFF);
  file += static_cast<char>(16);  // colours
  file += '\0';
  AppendLittle(file, 1, 2);  // planes
  AppendLittle(file, 4, 2);  // bits a pixel
  AppendLittle(file, static_cast<std::uint32_t>(image.size()), 4);
  AppendLittle(file, 6 + 16, 4);  // where the image starts
  return file + image;
}

std::string PngFile(const TPicture& picture, int scale) {
  // Palette indexes, one byte each; the palette's seventeenth entry is the transparent one.
  constexpr int kTransparentEntry = static_cast<int>(kClassicPalette.size());
  const int width = picture.Width() * scale;
  const int height = picture.Height() * scale;
  std::string pixels;
  pixels.reserve(static_cast<std::size_t>((width + 1) * height));
  for (int y = 0; y < height; ++y) {
    pixels += '\0';  // no filter
    for (int x = 0; x < width; ++x) {
      const int index = picture.IndexAt(x / scale, y / scale);
      pixels += static_cast<char>(index == TPicture::kTransparent ? kTransparentEntry : index);
    }
  }

  std::string header;
  AppendBig(header, static_cast<std::uint32_t>(width));
  AppendBig(header, static_cast<std::uint32_t>(height));
  header += '\x08';                // bits a pixel
  header += '\x03';                // palette indexes
  header += std::string(3, '\0');  // deflate, no filter type but the standard, not interlaced
  std::string palette;
  std::string alpha;
  for (const TColour& colour : kClassicPalette) {
    palette += static_cast<char>(colour.red);
    palette += static_cast<char>(colour.green);
    palette += static_cast<char>(colour.blue);
    alpha += '\xFF';
  }
  palette += std::string(3, '\0');
  alpha += '\0';

  std::string png = "\x89PNG\r\n\x1A\n";
  AppendChunk(png, "IHDR", header);
  AppendChunk(png, "PLTE", palette);
  AppendChunk(png, "tRNS", alpha);
  AppendChunk(png, "IDAT", StoredZlibStream(pixels));
  AppendChunk(png, "IEND", "");
  return png;
}
