/*
 * Runs the picture steps of a conversion: rotation, resize, flips, colour correction, greyscale
 * and threshold. Each step reads its switch and values from the run settings and returns the
 * picture as it came when the switch is off. Each Picture-taking step first passes a false Picture
 * along, so once a step loses the picture, every later step hands it on untouched. Steps that need
 * particular bit depths widen the picture to 24 bits first. ApplyFlips alone works in place on a
 * raw pointer.
 */
#include "engine/transforms.h"

#include <cmath>
#include <string>

#include "engine/conversion_context.h"
#include "settings/app_settings.h"

namespace tq::engine {
namespace {

// The run settings are read again at each use, so each step sees the settings of the run in
// progress.
const settings::AppSettings& S() { return RunSettings(); }

// Any character outside 0-9, a-f and A-F counts as 0, so a malformed colour still gives a value;
// for example, "g" reads as 0.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// Halves away from zero, as the dialog-era arithmetic rounds.
int RoundHalfAway(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

// Reads RRGGBB with two digits per channel; for example, "FF8000" gives red 255, green 128 and
// blue 0. A string of any other length returns the zero-initialised colour.
RGBQUAD HexToColor(const std::string& hex) {
  RGBQUAD colour{};
  if (hex.size() != 6) return colour;
  colour.rgbRed = static_cast<BYTE>(HexDigit(hex[0]) * 16 + HexDigit(hex[1]));
  colour.rgbGreen = static_cast<BYTE>(HexDigit(hex[2]) * 16 + HexDigit(hex[3]));
  colour.rgbBlue = static_cast<BYTE>(HexDigit(hex[4]) * 16 + HexDigit(hex[5]));
  return colour;
}

Picture To24Bits(Picture picture) {
  if (!picture) return picture;
  return Adopt(FreeImage_ConvertTo24Bits(picture.get()));
}

Picture ApplyRotation(Picture picture) {
  if (!picture || !S().DoImageRotation) return picture;
  int angle = S().TransformImageRotation;
  // Only angles from 1 to 359 turn the picture; 0, negative angles and angles of 360 or more leave
  // it as it is.
  if (angle <= 0 || angle >= 360) return picture;
  unsigned bpp = FreeImage_GetBPP(picture.get());
  // Depths up to 16 bits and above 32 bits are widened to 24 first; 24-bit and 32-bit pictures go
  // to FreeImage as they are.
  if (bpp <= 16 || bpp > 32) picture = To24Bits(std::move(picture));
  if (!picture) return picture;
  // Type 0 turns the picture and fills the uncovered corners with the background colour; type 1
  // turns it about its centre with no mask. Any other type returns the picture unturned, though
  // possibly already widened.
  switch (S().ImageRotationType) {
    case 0: {
      RGBQUAD back = HexToColor(S().ImageRotationBackColor);
      back.rgbReserved = 0;
      return Adopt(FreeImage_Rotate(picture.get(), angle, &back));
    }
    case 1: {
      // The centre is in pixels and may be fractional; for example, a width of 101 gives 50.5.
      double cx = FreeImage_GetWidth(picture.get()) / 2.0;
      double cy = FreeImage_GetHeight(picture.get()) / 2.0;
      return Adopt(FreeImage_RotateEx(picture.get(), angle, 0.0, 0.0, cx, cy, FALSE));
    }
    default:
      return picture;
  }
}

// Unit 0 takes the value as pixels, and unit 1 as a percentage of the current size; for example,
// 50 % of 101 is 50.5, which rounds to 50. Any other unit gives 0, which ApplyResize treats as no
// resize.
int TargetDimension(int value, int unit, int current) {
  switch (unit) {
    case 0: return value;
    case 1: return static_cast<int>(std::nearbyint(value / 100.0 * current));  // half to even
    default: return 0;
  }
}

// Algorithms 0 to 5 pick from the table; any other value falls back to bicubic.
FREE_IMAGE_FILTER ResizeFilter(int algorithm) {
  static constexpr FREE_IMAGE_FILTER kFilters[] = {FILTER_BOX,      FILTER_BILINEAR,   FILTER_BSPLINE,
                                                   FILTER_BICUBIC,  FILTER_CATMULLROM, FILTER_LANCZOS3};
  return algorithm >= 0 && algorithm < 6 ? kFilters[algorithm] : FILTER_BICUBIC;
}

Picture ApplyResize(Picture picture, int width, int height) {
  if (!picture || !S().DoImageResize) return picture;
  int targetWidth = TargetDimension(S().ImageWidth, S().ImageWidthUnit, width);
  int targetHeight = TargetDimension(S().ImageHeight, S().ImageHeightUnit, height);
  // A target of zero or less, from an unknown unit or a percentage that rounds to 0, skips the
  // resize.
  if (targetWidth <= 0 || targetHeight <= 0) return picture;
  if (targetWidth == width && targetHeight == height) return picture;
  // Type 1 only shrinks: a picture smaller than the target on both axes stays as it is, while one
  // smaller on a single axis is still rescaled.
  if (S().ImageResizeType == 1 && width < targetWidth && height < targetHeight) return picture;
  // Keeping the ratio derives the shorter side from the target of the longer one and ignores the
  // other target; for example, 400x300 with target width 200 gives a ratio of 1.333 and a height
  // of 150.
  if (S().KeepAspectRatio == 1) {
    if (width >= height) {
      float ratio = static_cast<float>(width) / static_cast<float>(height);
      targetHeight = RoundHalfAway(targetWidth / ratio);
    } else {
      float ratio = static_cast<float>(height) / static_cast<float>(width);
      targetWidth = RoundHalfAway(targetHeight / ratio);
    }
    // A very flat picture could round to nothing; FreeImage refuses that size.
    if (targetWidth <= 0 || targetHeight <= 0) return Picture();
  }
  return Adopt(FreeImage_Rescale(picture.get(), targetWidth, targetHeight, ResizeFilter(S().ImageResizeAlgorithm)));
}

// The caller keeps ownership, and each flip acts only when its switch is exactly 1.
void ApplyFlips(FIBITMAP* picture) {
  if (!picture) return;
  if (S().DoImageFlipHorizontal == 1) FreeImage_FlipHorizontal(picture);
  if (S().DoImageFlipVertical == 1) FreeImage_FlipVertical(picture);
}

Picture ApplyColorCorrection(Picture picture) {
  if (!picture || !S().DoImageColorCorrection) return picture;
  unsigned bpp = FreeImage_GetBPP(picture.get());
  // Depths below 8 bits or above 32 bits are widened to 24 first.
  if (bpp < 8 || bpp > 32) picture = To24Bits(std::move(picture));
  if (!picture) return picture;
  // The pixels change in place, so the same picture is returned.
  FreeImage_AdjustColors(picture.get(), S().ImageBrightness, S().ImageContrast, S().ImageGamma,
                         S().ImageInvert ? TRUE : FALSE);
  return picture;
}

Picture ApplyGreyscale(Picture picture) {
  if (!picture || !S().DoImageGreyscale) return picture;
  // Only depths above 32 bits are widened before the greyscale conversion.
  if (FreeImage_GetBPP(picture.get()) > 32) picture = To24Bits(std::move(picture));
  if (!picture) return picture;
  return Adopt(FreeImage_ConvertToGreyscale(picture.get()));
}

Picture ApplyThreshold(Picture picture) {
  if (!picture || !S().DoImageThreshold) return picture;
  // The cut is the setting's low byte; for example, 384 becomes 128.
  if (FreeImage_GetBPP(picture.get()) > 32) picture = To24Bits(std::move(picture));
  if (!picture) return picture;
  return Adopt(FreeImage_Threshold(picture.get(), static_cast<BYTE>(S().ImageThreshold & 0xFF)));
}

}  // namespace tq::engine
