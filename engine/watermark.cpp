/*
 * Builds a watermark and lays it on the picture. ApplyWatermark brings the picture to 24 bits,
 * then makes either a text mark drawn with the loaded font or a picture mark loaded from a file;
 * it turns the mark, crops it to its area and places it by one of nine positions. Placement
 * settings come from one of two member-pointer tables chosen by DoWatermark, so both kinds of mark
 * share the area, position and rotation code. Only the part of the picture under the mark is
 * copied out, composited with the mark and pasted back.
 */
#include "engine/watermark.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <vector>

#include "engine/frame.h"
#include "engine/naming.h"
#include "engine/transforms.h"
#include "engine/watermark_font.h"
#include "platform/fonts.h"
#include "platform/picture_files.h"
#include "platform/text_util.h"
#include "engine/conversion_context.h"
#include "settings/app_settings.h"

namespace tq::engine {
namespace {

using settings::AppSettings;
const AppSettings& S() { return RunSettings(); }

// This token separates lines in the watermark text.
constexpr std::string_view kLineBreak = "%eol%";
// Floor in pixels for the width and line height of multi-line text, so a text made only of empty
// lines still gets a box.
constexpr int kMinLineSize = 10;

// The placement settings of each kind of mark.
struct MarkSettings {
  // A boundary of 1 keeps the mark inside the frame when one is drawn, and position indexes
  // kPositions; S().*Current().position reads whichever mark is in use.
  settings::Byte AppSettings::*boundary;
  settings::Byte AppSettings::*position;
  settings::Int AppSettings::*xOffset;
  settings::Int AppSettings::*yOffset;
  settings::Int AppSettings::*rotation;
};
constexpr MarkSettings kTextMark{&AppSettings::TextBoundary, &AppSettings::TextPosition, &AppSettings::TextXOffset,
                                 &AppSettings::TextYOffset, &AppSettings::TextRotation};
constexpr MarkSettings kPictureMark{&AppSettings::ImageBoundary, &AppSettings::ImagePosition,
                                    &AppSettings::ImageXOffset, &AppSettings::ImageYOffset,
                                    &AppSettings::WatermarkImageRotation};
// DoWatermark 2 selects the picture mark's settings, and every other value, 0 included, selects
// the text mark's.
const MarkSettings& Current() { return S().DoWatermark == 2 ? kPictureMark : kTextMark; }

// The area a mark may use: the whole picture, or the inside of the frame.
struct Area {
  // Wide integers keep the subtraction of frame borders from int sizes from overflowing; width and
  // height can still come out negative when the borders are wide.
  std::int64_t left = 0, top = 0, width = 0, height = 0, offsetX = 0, offsetY = 0;
};
Area MarkArea(int width, int height) {
  const AppSettings& s = S();
  const MarkSettings& m = Current();
  // The offsets come from the mark's settings in both cases; only the box changes with the frame.
  Area a{0, 0, width, height, s.*m.xOffset, s.*m.yOffset};
  // Inside the frame, the area starts after the left and top borders and shrinks by all four
  // borders; for example, 100x80 with borders of 3, 3, 2 and 2 gives a 95x75 area at (3,3).
  if (s.*m.boundary == 1 && s.DoFrame != 0) {
    a.left = s.SolidLeft;
    a.top = s.SolidTop;
    a.width = std::int64_t{width} - s.SolidLeft - s.SolidRight;
    a.height = std::int64_t{height} - s.SolidTop - s.SolidBottom;
  }
  return a;
}

// Where a mark stands along one axis.
enum class Align { Start, Centre, End };
struct PositionRow {
  Align x, y;
};
// Positions 0 to 8 run left to right and then top to bottom: 0 is top-left, 4 is the centre and 8
// is bottom-right.
constexpr PositionRow kPositions[] = {
    {Align::Start, Align::Start},  {Align::Centre, Align::Start},  {Align::End, Align::Start},
    {Align::Start, Align::Centre}, {Align::Centre, Align::Centre}, {Align::End, Align::Centre},
    {Align::Start, Align::End},    {Align::Centre, Align::End},    {Align::End, Align::End},
};

// Halves truncate toward zero; a centred mark ignores its axis's offset.
std::int64_t Place(Align align, std::int64_t origin, std::int64_t area, std::int64_t size, std::int64_t offset) {
  // End measures the offset inward from the far edge; for example, an area of 200, a mark of 50
  // and an offset of 10 give origin + 140.
  switch (align) {
    case Align::Start:
      return origin + offset;
    case Align::Centre:
      return origin + (area - size) / 2;
    default:
      return origin + area - size - offset;
  }
}

// Splits on the token in exact case only; n tokens give n+1 pieces, keeping the empty ones, so
// "a%eol%%eol%b" gives "a", "", "b".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t at; (at = text.find(kLineBreak, start)) != std::string::npos; start = at + kLineBreak.size())
    pieces.push_back(text.substr(start, at - start));
  pieces.push_back(text.substr(start));
  return pieces;
}

// Counts without regard to case, stepping past each match, so the count can exceed what the
// exact-case SplitLines finds unless the case is first made uniform.
size_t CountLineBreaks(const std::string& text) {
  size_t count = 0;
  for (size_t at = 0; (at = platform::FindNoCase(text, kLineBreak, at)) != std::string::npos; at += kLineBreak.size())
    ++count;
  return count;
}

// Keeps each line's text with the extent it was measured at, so drawing reuses the measurement.
struct Line {
  std::string text;
  platform::TextExtent extent;
};

}  // namespace

// The integer weights sum to 256, so the shift divides exactly: white stays 255 and alpha passes
// through unchanged.
platform::Rgba GreyFilter(platform::Rgba c) {
  auto grey = static_cast<std::uint8_t>((77 * c.r + 150 * c.g + 29 * c.b) >> 8);
  return {grey, grey, grey, c.a};
}

// Fewer than two '%' signs cannot hold a token, so such text is returned as typed. Tokens are
// looked for in a lower-cased copy, and each one present is expanded in the text itself.
std::string ExpandWatermarkText() {
  std::string text = S().WatermarkText;
  if (std::count(text.begin(), text.end(), '%') < 2) return text;
  const std::string entered = platform::ToLower(text);
  for (std::string_view token : NameTokens())
    if (entered.find(token) != std::string::npos) text = ExpandToken(text, token);
  return text;
}

// Alignment 0 sets the line at the padding from the left, 1 centres it with halves rounded away
// from zero, and 2 sets it at the padding from the right. For example, a canvas of 120 and a line
// of 45 centre at 37.5, which rounds to 38.
int AlignedTextX(int lineWidth, int canvasWidth) {
  const AppSettings& s = S();
  switch (s.TextAlignment) {
    case 0:
      return s.TextPadding;
    case 1:
      return static_cast<int>(std::lround((canvasWidth - static_cast<double>(lineWidth)) / 2.0));
    case 2:
      return static_cast<int>(std::int64_t{canvasWidth} - lineWidth - s.TextPadding);
    default:
      return 0;
  }
}

Picture MakeTextMark() {
  const AppSettings& s = S();
  const platform::Font& font = WatermarkFont();
  // Without a loaded font, no mark is made and ApplyWatermark keeps the picture unmarked.
  if (!font) return {};
  std::string text = ExpandWatermarkText();
  const size_t breaks = CountLineBreaks(text);

  std::vector<Line> lines;
  std::int64_t width = 0, height = 0, advance = 0;
  if (breaks > 0) {
    // Equal pieces are measured once: a long text of repeated lines stays quick.
    std::map<std::string, platform::TextExtent> measured;
    std::int64_t lineHeight = 0;
    // Replacing the token with itself regardless of case turns every spelling into the one
    // SplitLines matches, so the pieces agree with the break count.
    for (std::string& piece : SplitLines(platform::ReplaceNoCase(text, kLineBreak, kLineBreak))) {
      auto [it, fresh] = measured.try_emplace(piece);
      if (fresh) it->second = platform::MeasureText(font, piece);
      width = std::max<std::int64_t>(width, it->second.width);
      lineHeight = std::max<std::int64_t>(lineHeight, it->second.height);
      lines.push_back({std::move(piece), it->second});
    }
    width = std::max<std::int64_t>(width, kMinLineSize);
    lineHeight = std::max<std::int64_t>(lineHeight, kMinLineSize);
    advance = lineHeight + s.FontLeading;
    height = lineHeight + static_cast<std::int64_t>(breaks) * advance;
  } else {
    // A single line keeps its measured extent, with no minimum size.
    platform::TextExtent extent = platform::MeasureText(font, text);
    width = extent.width;
    height = extent.height;
    lines.push_back({std::move(text), extent});
  }

  const std::int64_t padding = s.TextPadding;
  // The padding surrounds the text on all four sides; for example, a height of 68 with padding 5
  // gives a 78-pixel canvas.
  const std::int64_t canvasWidth = width + 2 * padding, canvasHeight = height + 2 * padding;
  // A mark too large for a canvas is no mark, however it was asked for.
  if (!platform::CanvasSizeAllowed(canvasWidth, canvasHeight)) return {};
  const int cw = static_cast<int>(canvasWidth), ch = static_cast<int>(canvasHeight);
  // Only multi-line text follows TextAlignment; a single line always starts at the padding.
  auto lineX = [&](int lineWidth) { return breaks > 0 ? AlignedTextX(lineWidth, cw) : s.TextPadding; };
  // Lines wholly below or wholly above the canvas are skipped, but their y still advances.
  auto visible = [&](std::int64_t y, const Line& line) { return y < ch && y + line.extent.height > 0; };

  platform::Canvas mark;
  if (s.TextAntialiasing == 0) {
    // Plain text writes every channel, so the box keeps Back Opacity and the
    // glyphs Text Opacity exactly.
    const platform::Rgba back = HexToColorAlpha(s.BackColor, s.BackOpacity);
    const platform::Rgba fore = HexToColorAlpha(s.FontColor, s.TextOpacity);
    mark = platform::CreateFilledCanvas(cw, ch, back);
    if (!mark) return {};
    std::int64_t y = padding;
    for (const Line& line : lines) {
      if (visible(y, line))
        platform::DrawPlainText(mark, font, line.text, lineX(line.extent.width), static_cast<int>(y), fore, back);
      y += advance;
    }
  } else {
    // In this branch the background and glyphs are drawn opaque on separate layers, and each
    // layer's opacity is applied only when it is drawn onto the empty mark, background first and
    // glyphs over it.
    platform::Canvas back = platform::CreateFilledCanvas(cw, ch, HexToColorAlpha(s.BackColor, 255));
    platform::Canvas glyphs = platform::CreateCanvas(cw, ch);
    mark = platform::CreateCanvas(cw, ch);
    if (!back || !glyphs || !mark) return {};
    const platform::Rgba fore = HexToColorAlpha(s.FontColor, 255);
    std::int64_t y = padding;
    for (const Line& line : lines) {
      if (visible(y, line)) {
        // Placement here uses the vector width rounded to whole pixels, not the extent measured
        // earlier.
        int x = lineX(static_cast<int>(std::lround(platform::VectorTextWidth(font, line.text))));
        platform::DrawVectorText(glyphs, font, line.text, x, static_cast<double>(y), fore);
      }
      y += advance;
    }
    platform::DrawCanvas(mark, back, 0, 0, s.BackOpacity);
    platform::DrawCanvas(mark, glyphs, 0, 0, s.TextOpacity);
  }
  return Adopt(platform::CanvasToFreeImage(mark));
}

Picture MakePictureMark() {
  const AppSettings& s = S();
  std::optional<platform::PixelBuffer> pixels = platform::LoadPictureFile(s.WatermarkImage);
  if (!pixels) return {};
  // Every pixel is written with all four channels, so the canvas's first
  // content (transparent or black) never shows.
  platform::Canvas canvas = platform::CreateCanvas(pixels->width, pixels->height);
  if (!canvas) return {};
  // Greyscale 1 passes GreyFilter so that each pixel is converted as it is drawn; a failed draw
  // makes no mark.
  if (!platform::DrawPixels(canvas, *pixels, s.ImageOpacity, s.ImageGreyscale == 1 ? GreyFilter : nullptr))
    return {};
  return Adopt(platform::CanvasToFreeImage(canvas));
}

Picture RotateWatermark(Picture mark) {
  if (!mark) return mark;
  // The angle comes from the setting of the mark in use; 0, negative angles and angles of 360 or
  // more leave the mark unturned.
  const int angle = S().*Current().rotation;
  if (angle <= 0 || angle >= 360) return mark;
  // The turned mark must stay within the canvas bounds as well.
  const double radians = angle * std::numbers::pi / 180.0;
  const double w = FreeImage_GetWidth(mark.get()), h = FreeImage_GetHeight(mark.get());
  // Computes the bounding box of the turned mark plus two pixels; for example, 100x20 turned 90
  // degrees gives 22x102.
  const double c = std::fabs(std::cos(radians)), sn = std::fabs(std::sin(radians));
  if (!platform::CanvasSizeAllowed(static_cast<std::int64_t>(w * c + h * sn) + 2,
                                   static_cast<std::int64_t>(w * sn + h * c) + 2))
    return {};
  return Adopt(FreeImage_Rotate(mark.get(), angle, nullptr));
}

// Cuts the right or bottom off a mark that, together with its offset, overruns the area, always
// keeping the top-left corner. For example, an area 95 wide with an offset of 10 keeps 85 columns
// of a 100-wide mark.
Picture FitWatermark(Picture mark, int width, int height) {
  if (!mark) return mark;
  const Area a = MarkArea(width, height);
  const std::int64_t w = FreeImage_GetWidth(mark.get()), h = FreeImage_GetHeight(mark.get());
  if (w + a.offsetX <= a.width && h + a.offsetY <= a.height) return mark;
  const std::int64_t right = a.width < w + a.offsetX ? a.width - a.offsetX : w;
  const std::int64_t bottom = a.height < h + a.offsetY ? a.height - a.offsetY : h;
  if (right <= 0 || bottom <= 0) return {};  // nothing of the mark is left
  return Adopt(FreeImage_Copy(mark.get(), 0, 0, static_cast<int>(right), static_cast<int>(bottom)));
}

// An unknown position puts the mark at the area's top-left corner and ignores the offsets.
MarkPosition WatermarkPosition(int width, int height, int markWidth, int markHeight) {
  const Area a = MarkArea(width, height);
  const int position = S().*Current().position;
  if (position < 0 || position >= static_cast<int>(std::size(kPositions))) return {a.left, a.top};
  const PositionRow& row = kPositions[position];
  return {Place(row.x, a.left, a.width, markWidth, a.offsetX), Place(row.y, a.top, a.height, markHeight, a.offsetY)};
}

Picture ApplyWatermark(Picture picture, int width, int height) {
  const AppSettings& s = S();
  if (!picture || s.DoWatermark == 0) return picture;
  // FreeImage_Composite returns a 24-bit piece, so the picture is brought to 24 bits for the paste
  // to match.
  if (FreeImage_GetBPP(picture.get()) != 24) picture = To24Bits(std::move(picture));
  if (!picture) return picture;

  Picture mark;
  // A text mark needs a loaded font, and any DoWatermark other than 1 or 2 leaves the mark empty
  // and the picture as it was.
  if (s.DoWatermark == 1 && WatermarkFontLoaded()) mark = MakeTextMark();
  if (s.DoWatermark == 2) mark = MakePictureMark();
  if (!mark) return picture;

  // From here a failure leaves no picture, so the file is not written.
  mark = FitWatermark(RotateWatermark(std::move(mark)), width, height);
  if (!mark) return {};
  const std::int64_t w = FreeImage_GetWidth(mark.get()), h = FreeImage_GetHeight(mark.get());
  // The area and position were worked out from the caller's size, so a picture of any other size
  // is dropped.
  if (FreeImage_GetWidth(picture.get()) != static_cast<unsigned>(width) ||
      FreeImage_GetHeight(picture.get()) != static_cast<unsigned>(height))
    return {};
  const MarkPosition at = WatermarkPosition(width, height, static_cast<int>(w), static_cast<int>(h));
  // A mark that reaches past the picture cannot be put on the layer, which
  // then stays transparent and leaves the picture as it is.
  if (at.x < 0 || at.y < 0 || at.x + w > width || at.y + h > height) return picture;

  // Outside the mark the layer is transparent and blending changes nothing,
  // so only the part of the picture under the mark is composited. The mark
  // is copied in as it is (FreeImage_Paste with alpha 255 would scale it by
  // 255/256 and leave an opaque mark slightly see-through).
  const int left = static_cast<int>(at.x), top = static_cast<int>(at.y);
  // The copied piece spans exactly the mark's width and height at the mark's position.
  Picture under = Adopt(FreeImage_Copy(picture.get(), left, top, left + static_cast<int>(w), top + static_cast<int>(h)));
  if (!under) return {};
  // With no background colour given, the mark's alpha blends it over the copied piece.
  Picture blended = Adopt(FreeImage_Composite(mark.get(), FALSE, nullptr, under.get()));
  // Pasting with alpha 256 copies the blended piece in unchanged, and a failed paste drops the
  // picture.
  if (!blended || !FreeImage_Paste(picture.get(), blended.get(), left, top, 256)) return {};
  return picture;
}

}  // namespace tq::engine
