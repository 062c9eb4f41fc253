/*
 * Decodes a PCX file slowly and plainly into a FreeImage picture, and reports the first way two
 * pictures differ. ReferenceDecodePcx checks the 128-byte header and expands the whole run-length
 * stream of every plane line into one buffer. It then picks each sample out by bit position, packs
 * it into the bottom-up scan lines, and finally sets the palette and resolution. PictureDifference
 * compares size, depth, masks, resolution and palette first, then raw scan-line bytes.
 */
#include "tests/support/pcx_reference.h"

#include <cstdio>

namespace tq::test {
namespace {

// Reads a little-endian 16-bit field at offset `at`, so the caller must keep at + 1 in range.
unsigned U16(const std::vector<std::uint8_t>& f, std::size_t at) { return f[at] | f[at + 1] << 8; }

// The picture depth of each layout the program reads; 0 for the rest.
unsigned DepthOf(unsigned bits, unsigned planes) {
  if (bits == 1 && planes == 1) return 1;
  // Two to four 1-bit planes combine into one index held in a 4-bit picture, so two planes give
  // indexes 0 to 3.
  if (bits == 1 && planes <= 4 && planes >= 2) return 4;
  if ((bits == 2 || bits == 4) && planes == 1) return 4;
  if (bits == 8 && planes == 1) return 8;
  if (bits == 8 && planes == 3) return 24;
  if (bits == 8 && planes == 4) return 32;
  return 0;
}

// This is the default 16-entry palette for 4-bit pictures whose header palette is all zero.
constexpr std::uint8_t kEga[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

void SetEntry(FIBITMAP* dib, unsigned i, const std::uint8_t* rgb) {
  // The triple is red, green, blue, and it is reversed to fill RGBQUAD's fields, which start with
  // blue; rgbReserved is 0.
  FreeImage_GetPalette(dib)[i] = RGBQUAD{rgb[2], rgb[1], rgb[0], 0};
}

// Puts `value` as pixel x of a scan line of `depth` bits, first pixel in the high bits.
void PutPixel(BYTE* line, unsigned depth, unsigned x, unsigned value) {
  if (depth == 1) {
    // Only set bits are ORed in, so the scan line must start cleared.
    if (value) line[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
  } else if (depth == 4) {
    // Even x takes the high nibble, so x = 3 ORs the value into the low nibble of line[1].
    line[x / 2] |= static_cast<BYTE>(x % 2 == 0 ? value << 4 : value);
  } else {
    line[x] = static_cast<BYTE>(value);
  }
}

}  // namespace

engine::Picture ReferenceDecodePcx(const std::vector<std::uint8_t>& f) {
  // Refuses files shorter than the header, files whose first byte is not 0x0A, and files whose
  // encoding byte is neither 0 (raw) nor 1 (run-length).
  if (f.size() < 128 || f[0] != 0x0A || f[2] > 1) return {};
  const bool rle = f[2] == 1;
  const unsigned bits = f[3], planes = f[65];
  const unsigned depth = DepthOf(bits, planes);
  if (depth == 0) return {};
  const unsigned xMin = U16(f, 4), yMin = U16(f, 6), xMax = U16(f, 8), yMax = U16(f, 10);
  if (xMax < xMin || yMax < yMin) return {};
  // The bounds are inclusive, so xMin 0 and xMax 99 give a width of 100.
  const unsigned width = xMax - xMin + 1, height = yMax - yMin + 1;
  const std::size_t bytesPerLine = U16(f, 66);
  // Each plane line must hold width * bits bits, so a 1-bit picture 100 pixels wide needs at least
  // 13 bytes per line.
  if (bytesPerLine * 8 < static_cast<std::size_t>(width) * bits) return {};

  std::size_t end = f.size();
  const std::uint8_t* trailing = nullptr;
  // In 8-bit one-plane files, a 0x0C byte 769 bytes before the end marks a trailing 768-byte
  // palette that lies past the header; those bytes are kept out of the pixel stream.
  if (bits == 8 && planes == 1 && f.size() - 128 >= 769 && f[f.size() - 769] == 0x0C) {
    trailing = &f[f.size() - 768];
    end -= 769;
  }

  // Every plane line of every row, one after the other; a run may end in
  // the next line, and what a run gives past the last line is dropped.
  const std::size_t total = bytesPerLine * planes * height;
  std::vector<std::uint8_t> stream;
  std::size_t at = 128;
  while (stream.size() < total) {
    if (at == end) return {};
    const std::uint8_t code = f[at++];
    // Without run-length encoding, or for a byte below 0xC0, the byte is one literal sample.
    if (!rle || code < 0xC0) {
      stream.push_back(code);
      continue;
    }
    if (at == end) return {};
    const std::uint8_t value = f[at++];
    // The low six bits give the run length, 0 to 63, so 0xC3 repeats the next byte three times.
    // Any overshoot past total stays at the end of the buffer and is never read.
    for (unsigned i = 0; i < (code & 0x3Fu); ++i) stream.push_back(value);
  }

  unsigned red = 0, green = 0, blue = 0;
  if (depth >= 24) {
    red = FI_RGBA_RED_MASK;
    green = FI_RGBA_GREEN_MASK;
    blue = FI_RGBA_BLUE_MASK;
  }
  engine::Picture picture(FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height),
                                             static_cast<int>(depth), red, green, blue));
  if (!picture) return {};
  FIBITMAP* dib = picture.get();

  // Every pixel of the bytes that hold a line's pixels, so a last byte's
  // padding pixels land in the scan line as they are.
  const unsigned covered = static_cast<unsigned>((static_cast<std::size_t>(width) * bits + 7) / 8 * 8 / bits);
  for (unsigned y = 0; y < height; ++y) {
    const std::uint8_t* row = &stream[y * bytesPerLine * planes];
    auto sample = [&](unsigned plane, unsigned x) {
      const std::size_t bit = static_cast<std::size_t>(x) * bits;
      // Samples are packed high bits first, so with 2 bits, x = 1 sits at bit offset 2, shift 4,
      // and reads bits 5 and 4 of the byte.
      const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
      return (row[plane * bytesPerLine + bit / 8] >> shift) & ((1u << bits) - 1);
    };
    // FreeImage stores rows bottom up, so file row 0 goes into the last scan line.
    BYTE* line = FreeImage_GetScanLine(dib, static_cast<int>(height - 1 - y));
    // 24- and 32-bit pictures take exactly width pixels, while paletted ones take covered pixels,
    // padding included.
    const unsigned count = depth >= 24 ? width : covered;
    for (unsigned x = 0; x < count; ++x) {
      if (depth >= 24) {
        BYTE* pixel = line + x * (depth / 8);
        pixel[FI_RGBA_RED] = static_cast<BYTE>(sample(0, x));
        pixel[FI_RGBA_GREEN] = static_cast<BYTE>(sample(1, x));
        pixel[FI_RGBA_BLUE] = static_cast<BYTE>(sample(2, x));
        if (depth == 32) pixel[FI_RGBA_ALPHA] = static_cast<BYTE>(sample(3, x));
        continue;
      }
      unsigned value = 0;
      // Plane p supplies the bits from p * bits upward, so four 1-bit planes reading 1, 0, 1, 1
      // give index 1 + 4 + 8 = 13.
      for (unsigned p = 0; p < planes; ++p) value |= sample(p, x) << (p * bits);
      PutPixel(line, depth, x, value);
    }
  }

  if (depth == 1) {
    const std::uint8_t black[3] = {0, 0, 0}, white[3] = {255, 255, 255};
    SetEntry(dib, 0, black);
    SetEntry(dib, 1, white);
  } else if (depth == 4) {
    // An all-zero header palette, the 48 bytes at offset 16, selects the default table instead.
    bool zero = true;
    for (std::size_t i = 16; i < 64; ++i) zero = zero && f[i] == 0;
    for (unsigned i = 0; i < 16; ++i) SetEntry(dib, i, zero ? kEga[i] : &f[16 + i * 3]);
  } else if (depth == 8) {
    for (unsigned i = 0; i < 256; ++i) {
      const std::uint8_t grey[3] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i),
                                    static_cast<std::uint8_t>(i)};
      // Without a trailing palette, an 8-bit picture gets a grey ramp where entry i is (i, i, i).
      SetEntry(dib, i, trailing ? trailing + i * 3 : grey);
    }
  }
  const unsigned hDpi = U16(f, 12), vDpi = U16(f, 14);
  if (hDpi > 0 && vDpi > 0) {
    // The header gives dots per inch, and an inch is 0.0254 m, so 300 dpi rounds to 11811 dots per
    // metre.
    FreeImage_SetDotsPerMeterX(dib, static_cast<unsigned>(hDpi / 0.0254 + 0.5));
    FreeImage_SetDotsPerMeterY(dib, static_cast<unsigned>(vDpi / 0.0254 + 0.5));
  }
  return picture;
}

std::string PictureDifference(FIBITMAP* got, FIBITMAP* want) {
  char text[160];
  auto differs = [&](const char* what, unsigned a, unsigned b) {
    std::snprintf(text, sizeof text, "%s %u, want %u", what, a, b);
    return std::string(text);
  };
  // A missing picture on either side is reported, and two missing pictures give "no picture".
  if (!got || !want) return got ? "picture where none was wanted" : "no picture";
  if (FreeImage_GetWidth(got) != FreeImage_GetWidth(want))
    return differs("width", FreeImage_GetWidth(got), FreeImage_GetWidth(want));
  if (FreeImage_GetHeight(got) != FreeImage_GetHeight(want))
    return differs("height", FreeImage_GetHeight(got), FreeImage_GetHeight(want));
  if (FreeImage_GetBPP(got) != FreeImage_GetBPP(want))
    return differs("depth", FreeImage_GetBPP(got), FreeImage_GetBPP(want));
  if (FreeImage_GetRedMask(got) != FreeImage_GetRedMask(want) ||
      FreeImage_GetBlueMask(got) != FreeImage_GetBlueMask(want))
    return differs("red mask", FreeImage_GetRedMask(got), FreeImage_GetRedMask(want));
  if (FreeImage_GetDotsPerMeterX(got) != FreeImage_GetDotsPerMeterX(want) ||
      FreeImage_GetDotsPerMeterY(got) != FreeImage_GetDotsPerMeterY(want))
    return differs("dots per metre", FreeImage_GetDotsPerMeterX(got), FreeImage_GetDotsPerMeterX(want));
  if (FreeImage_GetColorsUsed(got) != FreeImage_GetColorsUsed(want))
    return differs("palette entries", FreeImage_GetColorsUsed(got), FreeImage_GetColorsUsed(want));
  // All four bytes of each entry must match, rgbReserved included.
  for (unsigned i = 0; i < FreeImage_GetColorsUsed(got); ++i) {
    const RGBQUAD a = FreeImage_GetPalette(got)[i], b = FreeImage_GetPalette(want)[i];
    if (a.rgbRed != b.rgbRed || a.rgbGreen != b.rgbGreen || a.rgbBlue != b.rgbBlue || a.rgbReserved != b.rgbReserved)
      return differs("palette entry", i, i);
  }
  // Size and depth already match here, so one pitch serves both pictures, and padding bytes at the
  // end of each line must match too.
  const unsigned pitch = FreeImage_GetPitch(got);
  for (unsigned y = 0; y < FreeImage_GetHeight(got); ++y) {
    const BYTE* a = FreeImage_GetScanLine(got, static_cast<int>(y));
    const BYTE* b = FreeImage_GetScanLine(want, static_cast<int>(y));
    for (unsigned i = 0; i < pitch; ++i) {
      if (a[i] != b[i]) {
        std::snprintf(text, sizeof text, "scan line %u (from the bottom), byte %u: %02X, want %02X", y, i, a[i], b[i]);
        return text;
      }
    }
  }
  return "";
}

}  // namespace tq::test
