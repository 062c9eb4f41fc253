/*
 * Builds FreeImage pictures for tests, reads single pixels back, compares and blends colours, and
 * writes pictures to files. FreeImage stores the bottom row first, so `PatternPicture`, `Probe`
 * and `WritePicture` flip y; callers count rows from the top. `PatternColour` gives the expected
 * colour of any pixel of `PatternPicture`, for checks made through `Probe` and `Near`. PNG and
 * JPEG files are written through libpng and the program's JPEG writer rather than FreeImage.
 */
#include "tests/support/draw_pictures.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/jpeg_writer.h"

namespace tq::test {

// Returns an empty picture if allocation fails. At 8 bits or fewer, the palette becomes a grey
// ramp over its entries: 256 entries give entry i = i, and 2 entries give 0 and 255. Only 8-bit
// pictures have their pixels filled, using the red value as the index.
engine::Picture FilledPicture(int width, int height, int bpp, RGBQUAD colour) {
  engine::Picture p = engine::Adopt(FreeImage_Allocate(width, height, bpp, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                                       FI_RGBA_BLUE_MASK));
  if (!p) return p;
  if (bpp <= 8) {
    RGBQUAD* palette = FreeImage_GetPalette(p.get());
    unsigned colours = FreeImage_GetColorsUsed(p.get());
    for (unsigned i = 0; i < colours; ++i)
      palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = static_cast<BYTE>(i * 255 / (colours - 1));
    BYTE index = colour.rgbRed;  // grey level picks the entry of an 8-bit ramp
    if (bpp == 8)
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) FreeImage_SetPixelIndex(p.get(), x, y, &index);
    return p;
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) FreeImage_SetPixelColor(p.get(), x, y, &colour);
  return p;
}

// For example, (10, 20) gives (70, 100, 90).
RGBQUAD PatternColour(int x, int y) { return Rgb((x * 7) & 255, (y * 5) & 255, ((x + y) * 3) & 255); }

engine::Picture PatternPicture(int width, int height) {
  engine::Picture p = engine::Adopt(FreeImage_Allocate(width, height, 24));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      RGBQUAD c = PatternColour(x, y);
      // Written at the flipped row, so `Probe(p, x, y)` returns `PatternColour(x, y)`.
      FreeImage_SetPixelColor(p.get(), x, height - 1 - y, &c);
    }
  return p;
}

// At 24 and 32 bits the bytes are read directly at FreeImage's channel offsets. Other depths are
// looked up in the palette when there is one; otherwise FreeImage converts the pixel. Alpha is
// forced to 255 in that case.
RGBQUAD Probe(FIBITMAP* picture, int x, int y) {
  RGBQUAD c{};
  int height = static_cast<int>(FreeImage_GetHeight(picture));
  const BYTE* bits = FreeImage_GetScanLine(picture, height - 1 - y);
  switch (FreeImage_GetBPP(picture)) {
    case 24:
      bits += x * 3;
      return Rgb(bits[FI_RGBA_RED], bits[FI_RGBA_GREEN], bits[FI_RGBA_BLUE]);
    case 32:
      bits += x * 4;
      return Rgb(bits[FI_RGBA_RED], bits[FI_RGBA_GREEN], bits[FI_RGBA_BLUE], bits[FI_RGBA_ALPHA]);
    default: {
      BYTE index = 0;
      if (FreeImage_GetPixelIndex(picture, x, height - 1 - y, &index) && FreeImage_GetPalette(picture))
        c = FreeImage_GetPalette(picture)[index];
      else
        FreeImage_GetPixelColor(picture, x, height - 1 - y, &c);
      c.rgbReserved = 255;
      return c;
    }
  }
}

// Alpha is not compared.
bool Near(RGBQUAD a, RGBQUAD b, int tolerance) {
  return std::abs(a.rgbRed - b.rgbRed) <= tolerance && std::abs(a.rgbGreen - b.rgbGreen) <= tolerance &&
         std::abs(a.rgbBlue - b.rgbBlue) <= tolerance;
}

RGBQUAD Rgb(int r, int g, int b, int a) {
  RGBQUAD c;
  c.rgbRed = static_cast<BYTE>(r);
  c.rgbGreen = static_cast<BYTE>(g);
  c.rgbBlue = static_cast<BYTE>(b);
  c.rgbReserved = static_cast<BYTE>(a);
  return c;
}

std::string Describe(RGBQUAD c) {
  char text[48];
  std::snprintf(text, sizeof text, "(%d, %d, %d, a %d)", c.rgbRed, c.rgbGreen, c.rgbBlue, c.rgbReserved);
  return text;
}

// An alpha of 0 or less returns `under` and 255 or more returns `over`. Otherwise the mix divides
// by 256: alpha 128 with 200 over 100 gives (25600 + 12700) >> 8 = 149.
RGBQUAD Blend(RGBQUAD over, int alpha, RGBQUAD under) {
  if (alpha <= 0) return under;
  if (alpha >= 255) return over;
  auto mix = [&](int o, int u) { return (o * alpha + u * (255 - alpha)) >> 8; };
  return Rgb(mix(over.rgbRed, under.rgbRed), mix(over.rgbGreen, under.rgbGreen), mix(over.rgbBlue, under.rgbBlue));
}

// The program's FreeImage writes BMP alone; PNG and JPEG files are made with
// libpng and libjpeg, from the picture as 24 or, with alpha, 32 bits.
bool WritePicture(FIBITMAP* picture, FREE_IMAGE_FORMAT format, const std::string& path, int flags) {
  // Any format other than PNG or JPEG is passed straight to FreeImage with `flags`.
  if (format != FIF_PNG && format != FIF_JPEG) return FreeImage_Save(format, picture, path.c_str(), flags) != FALSE;
  // Only a 32-bit picture written as PNG keeps its alpha; JPEG is always 3 channels.
  const bool alpha = format == FIF_PNG && FreeImage_GetBPP(picture) == 32;
  engine::Picture converted =
      engine::Adopt(alpha ? FreeImage_ConvertTo32Bits(picture) : FreeImage_ConvertTo24Bits(picture));
  if (!converted) return false;
  const int width = static_cast<int>(FreeImage_GetWidth(converted.get()));
  const int height = static_cast<int>(FreeImage_GetHeight(converted.get()));
  const int channels = alpha ? 4 : 3;
  // Top-down RGB(A) rows.
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * channels);
  for (int y = 0; y < height; ++y) {
    const BYTE* in = FreeImage_GetScanLine(converted.get(), height - 1 - y);
    std::uint8_t* out = &rows[static_cast<std::size_t>(y) * width * channels];
    // Stepping `in` by `channels` works because the converted picture is exactly 24 or 32 bits.
    for (int x = 0; x < width; ++x, in += channels, out += channels) {
      out[0] = in[FI_RGBA_RED];
      out[1] = in[FI_RGBA_GREEN];
      out[2] = in[FI_RGBA_BLUE];
      if (alpha) out[3] = in[FI_RGBA_ALPHA];
    }
  }
  if (format == FIF_JPEG) {
    // Only JPEG_QUALITYSUPERB is read from `flags`; any other flag value gives 75.
    const int quality = (flags & JPEG_QUALITYSUPERB) ? 100 : 75;  // FreeImage's own default is 75
    return platform::SaveJpeg(path, rows.data(), width, height, width * 3, quality);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  // A row stride of 0 lets libpng's simplified API work it out from the width and format; a
  // nonzero result means success.
  return png_image_write_to_file(&image, path.c_str(), 0, rows.data(), 0, nullptr) != 0;
}

}  // namespace tq::test
