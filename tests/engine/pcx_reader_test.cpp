/*
 * Tests a PCX decoder that works from memory (DecodePcx), from a path (LoadPcx) or in steps
 * through PcxFile. Most tests build files with the test writer, sometimes replacing the pixel
 * stream with hand-made or random RLE. The decoded pixels are then checked against what
 * ExpectedRgba works out from the format's rules, against a plain reference decoder, or against
 * PNG renderings of sample files. Other tests cover refused headers and cut data, peak memory for
 * absurd sizes, files read in pieces, and pieces read ahead on another thread while rows are
 * decoded.
 */
#include <sys/resource.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/pcx_reader.h"
#include "platform/picture_files.h"
#include "tests/support/pcx_reference.h"
#include "tests/support/pcx_writer.h"
#include "tests/support/temp_dir.h"

namespace tq::engine {
namespace {

using test::PcxOptions;
using test::PcxPixels;
using test::PixelRgba;
namespace field = test::pcx_field;

// Decodes a whole in-memory file; an empty Picture means the decoder refused it.
Picture Decode(const std::vector<std::uint8_t>& file) { return DecodePcx(file.data(), file.size()); }

// Every layout the reader takes, with the depth of the picture it gives.
struct LayoutCase {
  // bits per pixel in one plane, the plane count, and the bits per pixel of the picture the
  // decoder must return.
  int bits, planes, bpp;
};
constexpr LayoutCase kLayouts[] = {
    {1, 1, 1}, {1, 2, 4}, {1, 3, 4}, {1, 4, 4}, {2, 1, 4},
    {4, 1, 4}, {8, 1, 8}, {8, 3, 24}, {8, 4, 32},
};

// Eight bits in three or four planes hold colour channels directly rather than palette indices.
bool Direct(int bits, int planes) { return bits == 8 && planes >= 3; }

// Highest value a pixel of the layout can hold, used to clip generated content.
std::uint32_t Mask(int bits, int planes) {
  // Four planes keep alpha in the top byte, three planes give 24-bit RGB.
  if (Direct(bits, planes)) return planes == 4 ? 0xFFFFFFFFu : 0x00FFFFFFu;
  // Indexed layouts give 2^(bits*planes) entries: 1 bit x 4 planes gives 0xF, and 2 bits x 1 plane
  // gives 0x3.
  return (1u << (bits * planes)) - 1;
}

// Stretches of one value mixed with noise, so RLE writes runs, literals and
// escaped bytes >= 0xC0. Flat rows come in equal pairs so runs can cross
// line ends (and plane ends: direct colours are grey there).
std::vector<std::uint32_t> Content(int bits, int planes, int width, int height, bool flatRows) {
  std::vector<std::uint32_t> values(static_cast<std::size_t>(width) * height);
  // The seed differs per layout, so each layout gets its own noise while staying the same on every
  // run.
  std::uint32_t state = 12345u + static_cast<std::uint32_t>(bits * 31 + planes);
  // Linear congruential step; `state` persists across calls through the reference capture.
  auto next = [&state] { return state = state * 1664525u + 1013904223u; };
  const std::uint32_t mask = Mask(bits, planes);
  std::uint32_t value = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (flatRows) {
        // y / 2 makes rows 0 and 1 equal, as are rows 2 and 3, and so on, so a run can carry from
        // one line into the next.
        const std::uint32_t v = static_cast<std::uint32_t>(y / 2) * 37u;
        // Direct layouts repeat the grey byte in R, G and B with full alpha, so a plane's last
        // byte equals the next plane's first. For example, y = 2 gives v = 74 and 0xFF4A4A4A.
        value = Direct(bits, planes) ? 0xFF000000u | (v & 0xFF) * 0x010101u : v;
      } else if (next() % 3 == 0) {
        // A third of pixels roll a new value; the rest repeat the previous one, giving runs.
        value = next() >> 7;  // start a new stretch
      }
      // Clipping here keeps every value within the layout, whatever the noise produced.
      values[static_cast<std::size_t>(y) * width + x] = value & mask;
    }
  }
  return values;
}

// Sixteen non-grey, non-zero entries, so a decoder that ignored the header palette or fell back to
// EGA colours would show wrong pixels.
std::array<std::uint8_t, 48> HeaderPalette() {
  std::array<std::uint8_t, 48> palette{};
  for (int i = 0; i < 16; ++i) {
    palette[i * 3] = static_cast<std::uint8_t>(i * 16 + 1);
    palette[i * 3 + 1] = static_cast<std::uint8_t>(250 - i * 13);
    palette[i * 3 + 2] = static_cast<std::uint8_t>(i * 7 + 40);
  }
  return palette;
}

// 256 RGB triples, 768 bytes, in the layout of an 8-bit file's trailing palette.
std::vector<std::uint8_t> TrailingPalette() {
  std::vector<std::uint8_t> palette(768);
  for (int i = 0; i < 256; ++i) {
    palette[i * 3] = static_cast<std::uint8_t>(255 - i);
    palette[i * 3 + 1] = static_cast<std::uint8_t>(i * 5);
    palette[i * 3 + 2] = static_cast<std::uint8_t>(i ^ 0x5A);
  }
  return palette;
}

// The colours a file with an all-zero header palette means.
constexpr std::uint32_t kEga[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Moves RGB into the top 24 bits and sets alpha to 0xFF: 0x070707 becomes 0x070707FF, the form
// PixelRgba compares against.
std::uint32_t Opaque(std::uint32_t rgb) { return rgb << 8 | 0xFF; }
// Packs three palette bytes, red first, into an opaque RGBA value.
std::uint32_t Triple(const std::uint8_t* p) { return Opaque(p[0] << 16 | p[1] << 8 | p[2]); }

// What a written value must look like once decoded, worked out from the file's own rules.
std::uint32_t ExpectedRgba(const PcxPixels& pixels, const PcxOptions& options, std::uint32_t value) {
  // One bit in one plane ignores any palette: 0 is black and anything else is white.
  if (pixels.bits == 1 && pixels.planes == 1) return value ? 0xFFFFFFFFu : 0x000000FFu;
  if (Direct(pixels.bits, pixels.planes)) {
    // Only four planes carry alpha, in the top byte. The result rotates it to the low byte:
    // 0x80112233 becomes 0x11223380.
    const std::uint32_t alpha = pixels.planes == 4 ? value >> 24 : 0xFF;
    return (value & 0xFFFFFF) << 8 | alpha;
  }
  if (pixels.bits == 8) {
    // Without a trailing palette, an 8-bit index is read as grey: 5 becomes 0x050505FF.
    if (options.trailingPalette.empty()) return Opaque(value * 0x010101u);
    return Triple(&options.trailingPalette[value * 3]);
  }
  // An all-zero header palette selects the fixed EGA table; any non-zero byte means the header's
  // own triples are used.
  bool zero = true;
  for (std::uint8_t v : options.headerPalette) zero = zero && v == 0;
  return zero ? Opaque(kEga[value]) : Triple(&options.headerPalette[value * 3]);
}

// Counts differing pixels and names the first.
std::string ComparePixels(FIBITMAP* got, const std::function<std::uint32_t(unsigned, unsigned)>& want,
                          unsigned width, unsigned height) {
  // `first` stays empty unless a pixel differs, so a match returns "" and a mismatch yields a
  // readable gtest failure.
  unsigned bad = 0;
  char first[96] = "";
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      const std::uint32_t a = PixelRgba(got, x, y), b = want(x, y);
      // The post-increment makes only the first mismatch write its coordinates; the rest are only
      // counted.
      if (a != b && bad++ == 0) std::snprintf(first, sizeof first, " first (%u,%u): %08X, want %08X", x, y, a, b);
    }
  }
  return bad == 0 ? "" : std::to_string(bad) + " pixels differ;" + first;
}

// `adjust` edits the default options for one variant. `flatRows` picks paired flat rows instead of
// noise, so runs can cross line ends.
struct Variant {
  const char* name;
  int width, height;
  std::function<void(PcxOptions&)> adjust;
  bool flatRows = false;
};

// A negative bytesPerLine means "this many padding bytes beyond the minimum"; it is resolved per
// layout in the test.
const Variant kVariants[] = {
    {"rle", 13, 7, [](PcxOptions&) {}},
    {"uncompressed", 13, 7, [](PcxOptions& o) { o.rle = false; }},
    {"runs across line and plane ends", 9, 6, [](PcxOptions& o) { o.runsAcrossLines = true; }, true},
    {"uncompressed, 3 padding bytes", 10, 4,
     [](PcxOptions& o) { o.rle = false; o.bytesPerLine = -3; o.padding = 0xE7; }},
    {"rle, 1 padding byte", 11, 3, [](PcxOptions& o) { o.bytesPerLine = -1; o.padding = 0xFF; }},
    {"rle, padding, runs across lines", 7, 5,
     [](PcxOptions& o) { o.bytesPerLine = -2; o.runsAcrossLines = true; }, true},
    {"1 x 1", 1, 1, [](PcxOptions&) {}},
    {"1 wide", 1, 9, [](PcxOptions&) {}},
    {"1 high", 17, 1, [](PcxOptions& o) { o.rle = false; }},
    {"version 0, window origin 7,3", 6, 4, [](PcxOptions& o) { o.version = 0; o.xMin = 7; o.yMin = 3; }},
    {"version 2, origin 1,1", 5, 5, [](PcxOptions& o) { o.version = 2; o.xMin = 1; o.yMin = 1; }},
    {"version 3, zero header palette", 12, 3, [](PcxOptions& o) { o.version = 3; o.headerPalette = {}; }},
    {"trailing palette", 8, 8, [](PcxOptions& o) { o.trailingPalette = TrailingPalette(); }},
    {"uncompressed, trailing palette", 8, 3,
     [](PcxOptions& o) { o.rle = false; o.trailingPalette = TrailingPalette(); }},
};

TEST(PcxReader, RoundTripOfEveryLayout) {
  for (const LayoutCase& layout : kLayouts) {
    for (const Variant& variant : kVariants) {
      SCOPED_TRACE(std::to_string(layout.bits) + " bits x " + std::to_string(layout.planes) +
                   " planes, " + variant.name);
      PcxPixels pixels{layout.bits, layout.planes, variant.width, variant.height,
                       Content(layout.bits, layout.planes, variant.width, variant.height, variant.flatRows)};
      PcxOptions options;
      options.headerPalette = HeaderPalette();
      variant.adjust(options);
      // For width 10 at 1 bit, the minimum is (10 + 7) / 8 = 2 bytes, so -3 becomes 5.
      if (options.bytesPerLine < 0) {
        options.bytesPerLine = (variant.width * layout.bits + 7) / 8 - options.bytesPerLine;
      }
      const std::vector<std::uint8_t> file = test::WritePcx(pixels, options);
      // Writing the same pixels with runs stopped at line ends must give a bigger file. This
      // proves the variant really produced runs crossing a line.
      if (options.runsAcrossLines) {
        PcxOptions perLine = options;
        perLine.runsAcrossLines = false;
        ASSERT_LT(file.size(), test::WritePcx(pixels, perLine).size()) << "no run crosses a line end";
      }

      Picture picture = Decode(file);
      // An ASSERT ends the whole test, not just this layout and variant, so later combinations are
      // skipped after a failure.
      ASSERT_TRUE(picture);
      ASSERT_EQ(FreeImage_GetWidth(picture.get()), static_cast<unsigned>(variant.width));
      ASSERT_EQ(FreeImage_GetHeight(picture.get()), static_cast<unsigned>(variant.height));
      EXPECT_EQ(FreeImage_GetBPP(picture.get()), static_cast<unsigned>(layout.bpp));
      EXPECT_EQ(ComparePixels(picture.get(),
                              [&](unsigned x, unsigned y) {
                                // `options` is the adjusted copy, so ExpectedRgba sees the
                                // palettes the file was actually written with.
                                return ExpectedRgba(pixels, options, pixels.values[y * variant.width + x]);
                              },
                              variant.width, variant.height),
                "");
    }
  }
}

// The same files on every run and machine.
struct Random {
  std::uint32_t state;
  std::uint32_t Next() { return (state = state * 1664525u + 1013904223u) >> 8; }
  unsigned Below(unsigned n) { return Next() % n; }
};

// RLE codes of one kind of picture until `bytes` are decoded, the last run
// perhaps going past them. Kinds: 0 photo-like (literal stretches, a pair now
// and then), 1 long runs, 2 mostly escaped bytes and short runs, 3 anything,
// zero-length runs included.
std::vector<std::uint8_t> RandomRle(Random& random, std::size_t bytes, int kind) {
  std::vector<std::uint8_t> data;
  std::size_t decoded = 0;
  while (decoded < bytes) {
    const unsigned roll = random.Below(100);
    // Literal share by kind: 85% for 0, 10% for 1, 25% for 2 and 50% for 3.
    const bool literal = kind == 0 ? roll < 85 : kind == 1 ? roll < 10 : kind == 2 ? roll < 25 : roll < 50;
    if (literal) {
      const unsigned stretch = 1 + random.Below(kind == 0 ? 40 : 6);
      for (unsigned i = 0; i < stretch; ++i) data.push_back(static_cast<std::uint8_t>(random.Below(0xC0)));
      decoded += stretch;
      continue;
    }
    // Kind 1 runs are 20 to 63 bytes, kind 2 runs 1 to 3 bytes, and kinds 0 and 3 anywhere from 0
    // to 63, zero included.
    const unsigned run = kind == 1 ? 20 + random.Below(44) : kind == 2 ? 1 + random.Below(3) : random.Below(64);
    data.push_back(static_cast<std::uint8_t>(0xC0 | run));
    // Kind 2 values are all 0xC0 or higher, so in an encoder's terms these are one-byte "runs"
    // that exist only to escape.
    data.push_back(static_cast<std::uint8_t>(kind == 2 ? 0xC0 + random.Below(64) : random.Below(256)));
    decoded += run;
  }
  return data;
}

// Every layout, RLE of every kind and uncompressed, widths around the byte
// and vector sizes, bytes-per-line padding, runs across line and plane ends,
// extra bytes after the pixels, cut files and files bigger than a read piece:
// the reader gives byte for byte what the plain reference decoder gives, from
// memory and from a file, and refuses what it refuses.
void ExpectTheReferenceDecodersPictures() {
  test::TempDir dir;
  // Fixed seed: the same file table, and the same counts checked at the end, on every run.
  Random random{2024};
  // Widths straddle multiples of 8, 16, 32, 64 and 80, so whole-byte, vector-width and tail paths
  // are all reached.
  const int widths[] = {1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 63, 64, 65, 79, 80, 81, 127, 200, 333};
  int compared = 0, refused = 0, fromFiles = 0;
  for (const LayoutCase& layout : kLayouts) {
    for (int width : widths) {
      for (int kind = 0; kind < 6; ++kind) {  // 0-3 RLE kinds, 4 uncompressed, 5 cut RLE
        const int height = 1 + static_cast<int>(random.Below(4));
        const int extra = static_cast<int>(random.Below(4));
        // Up to three padding bytes past the minimum line length, which the decoder must skip per
        // plane line.
        const int bytesPerLine = (width * layout.bits + 7) / 8 + extra;
        PcxOptions options;
        options.rle = kind != 4;
        options.bytesPerLine = bytesPerLine;
        options.hDpi = static_cast<int>(random.Below(3)) * 150;
        if (random.Below(2)) options.headerPalette = HeaderPalette();
        // The writer is used only for a header that fits these dimensions; its pixel bytes are cut
        // off and replaced below.
        std::vector<std::uint8_t> file = test::WritePcx(
            {layout.bits, layout.planes, width, height,
             std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0)},
            options);
        file.resize(field::kHeaderSize);
        // Bytes the decoder must produce: every plane line of every row, padding included.
        const std::size_t decoded = static_cast<std::size_t>(bytesPerLine) * layout.planes * height;
        std::vector<std::uint8_t> data;
        if (kind == 4) {
          for (std::size_t i = 0; i < decoded; ++i) data.push_back(static_cast<std::uint8_t>(random.Below(256)));
        } else {
          data = RandomRle(random, decoded, kind == 5 ? 3 : kind);
        }
        // Drops between 1 byte and the whole stream. data is never empty here, since decoded is at
        // least 1.
        if (kind == 5) data.resize(data.size() - 1 - random.Below(static_cast<unsigned>(data.size())));
        // Zero to two junk bytes after the pixels; decoders must agree on whether these are
        // ignored.
        for (unsigned i = random.Below(3); i > 0; --i) data.push_back(static_cast<std::uint8_t>(random.Below(256)));
        file.insert(file.end(), data.begin(), data.end());
        // Half the 8-bit single-plane files get a 0x0C marker and a 768-byte palette after the
        // pixel data.
        if (layout.bits == 8 && layout.planes == 1 && random.Below(2)) {
          file.push_back(0x0C);
          const std::vector<std::uint8_t> palette = TrailingPalette();
          file.insert(file.end(), palette.begin(), palette.end());
        }

        SCOPED_TRACE(std::to_string(layout.bits) + " bits x " + std::to_string(layout.planes) + " planes, width " +
                     std::to_string(width) + ", kind " + std::to_string(kind));
        Picture want = test::ReferenceDecodePcx(file);
        Picture got = Decode(file);
        // Both decoders must accept or refuse the same files; pixels are compared only when both
        // accept.
        EXPECT_EQ(static_cast<bool>(got), static_cast<bool>(want));
        if (got && want) {
          EXPECT_EQ(test::PictureDifference(got.get(), want.get()), "");
        }
        compared += want ? 1 : 0;
        refused += want ? 0 : 1;
        // Every fifth case is also loaded from disk, through LoadPcx's own read path.
        if ((compared + refused) % 5 == 0) {
          test::WriteFileBytes(dir / "case.pcx", std::string(file.begin(), file.end()));
          Picture loaded = LoadPcx(dir / "case.pcx");
          EXPECT_EQ(static_cast<bool>(loaded), static_cast<bool>(want)) << "from a file";
          if (loaded && want) {
            EXPECT_EQ(test::PictureDifference(loaded.get(), want.get()), "") << "from a file";
          }
          ++fromFiles;
        }
      }
    }
  }
  // Files of several read pieces: codes straddle the pieces' ends.
  for (const LayoutCase& layout : {kLayouts[0], kLayouts[3], kLayouts[6], kLayouts[7], kLayouts[8]}) {
    for (int kind : {0, 2, 3, 4}) {  // long runs would leave the file small
      SCOPED_TRACE(std::to_string(layout.bpp) + "-bit picture of several pieces, kind " + std::to_string(kind));
      const int width = 1001;
      const int bytesPerLine = (width * layout.bits + 7) / 8 + 1;
      // Height is chosen so the decoded size is just over 600 KB, whatever the layout's line
      // length.
      const int height = 600 * 1024 / (bytesPerLine * layout.planes) + 1;
      PcxOptions options;
      options.rle = kind != 4;
      options.bytesPerLine = bytesPerLine;
      std::vector<std::uint8_t> file = test::WritePcx(
          {layout.bits, layout.planes, width, height, std::vector<std::uint32_t>(width * height, 0)}, options);
      file.resize(field::kHeaderSize);
      const std::size_t decoded = static_cast<std::size_t>(bytesPerLine) * layout.planes * height;
      std::vector<std::uint8_t> data;
      if (kind == 4) {
        for (std::size_t i = 0; i < decoded; ++i) data.push_back(static_cast<std::uint8_t>(random.Below(256)));
      } else {
        data = RandomRle(random, decoded, kind);
      }
      file.insert(file.end(), data.begin(), data.end());
      // Guards that the random stream did not end up so small that the file fits in a single read
      // piece.
      ASSERT_GT(file.size(), 80u * 1024);
      test::WriteFileBytes(dir / "big.pcx", std::string(file.begin(), file.end()));
      Picture want = test::ReferenceDecodePcx(file);
      ASSERT_TRUE(want);
      EXPECT_EQ(test::PictureDifference(Decode(file).get(), want.get()), "");
      EXPECT_EQ(test::PictureDifference(LoadPcx(dir / "big.pcx").get(), want.get()), "") << "from a file";
    }
  }
  // The table reaches both outcomes often enough to mean something.
  EXPECT_GT(compared, 500);
  EXPECT_GT(refused, 80);
  EXPECT_GT(fromFiles, 100);
}

TEST(PcxReader, MatchesThePlainReferenceDecoder) { ExpectTheReferenceDecodersPictures(); }

// Where the processor has wider vectors than most, the code other processors
// run is held to the same pictures.
TEST(PcxReader, MatchesThePlainReferenceDecoderWithoutTheWidestVectors) {
  // A failed ASSERT inside the helper returns only from the helper, so the widest vectors are
  // still switched back on below.
  UseWidestVectors(false);
  ExpectTheReferenceDecodersPictures();
  UseWidestVectors(true);
}

TEST(PcxReader, OneBitIsBlackAndWhiteWhateverTheHeaderSays) {
  // One row of eight pixels.
  PcxPixels pixels{1, 1, 8, 1, {0, 1, 1, 0, 1, 0, 0, 1}};
  PcxOptions options;
  options.headerPalette = HeaderPalette();  // neither black nor white
  Picture picture = Decode(test::WritePcx(pixels, options));
  ASSERT_TRUE(picture);
  EXPECT_EQ(PixelRgba(picture.get(), 0, 0), 0x000000FFu);
  EXPECT_EQ(PixelRgba(picture.get(), 1, 0), 0xFFFFFFFFu);
}

// Hand-made streams whose runs the writer would not produce.
TEST(PcxReader, HandMadeRuns) {
  struct Case {
    const char* name;
    int width, height, bits, planes;
    std::vector<std::uint8_t> data;
    std::vector<std::uint32_t> rgba;  // top row first
  } const cases[] = {
      // One run of 30 fills three lines of 10.
      {"one run over three lines", 10, 3, 8, 1, {0xDE, 0x07},
       std::vector<std::uint32_t>(30, Opaque(0x070707))},
      // R line ends inside a run that carries on into G and B.
      {"run over plane ends", 2, 1, 8, 3, {0x11, 0xC4, 0x22, 0x33}, {Opaque(0x112222), Opaque(0x222233)}},
      // The densest data: 63 bytes from every pair, exactly what is needed.
      {"63 bytes per pair", 63, 4, 8, 1, {0xFF, 0x80, 0xFF, 0x80, 0xFF, 0x80, 0xFF, 0x80},
       std::vector<std::uint32_t>(252, Opaque(0x808080))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Default options give a header for these dimensions; the writer's pixel bytes are then
    // replaced by the hand-made stream.
    std::vector<std::uint8_t> file = test::WritePcx({c.bits, c.planes, c.width, c.height,
                                                     std::vector<std::uint32_t>(c.width * c.height, 0)});
    file.resize(field::kHeaderSize);
    file.insert(file.end(), c.data.begin(), c.data.end());
    Picture picture = Decode(file);
    ASSERT_TRUE(picture);
    EXPECT_EQ(ComparePixels(picture.get(), [&](unsigned x, unsigned y) { return c.rgba[y * c.width + x]; },
                            c.width, c.height),
              "");
  }
}

TEST(PcxReader, ResolutionFromHeader) {
  struct Case {
    int hDpi, vDpi;
    unsigned xDpm, yDpm;
  } const cases[] = {{72, 72, 2835, 2835}, {300, 300, 11811, 11811}, {640, 480, 25197, 18898}};
  for (const Case& c : cases) {
    PcxOptions options;
    options.hDpi = c.hDpi;
    options.vDpi = c.vDpi;
    Picture picture = Decode(test::WritePcx({8, 1, 2, 2, {1, 2, 3, 4}}, options));
    ASSERT_TRUE(picture);
    EXPECT_EQ(FreeImage_GetDotsPerMeterX(picture.get()), c.xDpm) << c.hDpi;
    EXPECT_EQ(FreeImage_GetDotsPerMeterY(picture.get()), c.yDpm) << c.vDpi;
  }
}

// A good file of a layout, to break.
std::vector<std::uint8_t> GoodFile(int bits, int planes, int width, int height, PcxOptions options = {}) {
  return test::WritePcx({bits, planes, width, height, Content(bits, planes, width, height, false)}, options);
}

// Sets how many pixel bytes the writer cuts; a trailing palette can be kept so it still follows
// the cut data.
PcxOptions Cut(std::size_t bytes, bool rle = true, bool trailing = false) {
  PcxOptions options;
  options.rle = rle;
  options.cutPixelBytes = bytes;
  if (trailing) options.trailingPalette = TrailingPalette();
  return options;
}

// The lambda captures by value, so each case rebuilds a fresh 20 x 6 file with one header byte
// overwritten.
std::function<std::vector<std::uint8_t>()> WithByte(std::size_t offset, std::uint8_t value, int bits = 8,
                                                    int planes = 1) {
  return [=] {
    std::vector<std::uint8_t> file = GoodFile(bits, planes, 20, 6);
    file[offset] = value;
    return file;
  };
}

std::function<std::vector<std::uint8_t>()> WithU16(std::size_t offset, std::uint16_t value, int bits = 8,
                                                   int planes = 1) {
  return [=] {
    std::vector<std::uint8_t> file = GoodFile(bits, planes, 20, 6);
    test::PutU16(file, offset, value);
    return file;
  };
}

// A file of `size` bytes of valid full runs whose header claims 65535 x 65535.
std::vector<std::uint8_t> HugeClaim(int planes, std::size_t size) {
  std::vector<std::uint8_t> file = GoodFile(8, planes, 4, 4);
  file.resize(field::kHeaderSize);
  test::PutU16(file, field::kXMax, 65534);
  test::PutU16(file, field::kYMax, 65534);
  test::PutU16(file, field::kBytesPerLine, 65535);
  while (file.size() < size) {
    file.push_back(0xFF);
    file.push_back(0x2A);
  }
  return file;
}

// Each case's `make` builds its file only when the loop runs it.
TEST(PcxReader, RefusedFiles) {
  struct Case {
    const char* name;
    std::function<std::vector<std::uint8_t>()> make;
  } const cases[] = {
      {"empty", [] { return std::vector<std::uint8_t>{}; }},
      {"shorter than a header", [] { auto f = GoodFile(8, 1, 4, 4); f.resize(100); return f; }},
      {"header without pixels", [] { auto f = GoodFile(8, 1, 4, 4); f.resize(field::kHeaderSize); return f; }},
      {"manufacturer not 0x0A", WithByte(field::kManufacturer, 0x0B)},
      {"encoding 2", WithByte(field::kEncoding, 2)},
      {"encoding 32", WithByte(field::kEncoding, 32)},
      {"bytes per line below the width", WithU16(field::kBytesPerLine, 19)},
      {"1-bit bytes per line below the width", WithU16(field::kBytesPerLine, 2, 1, 1)},
      {"4 planes bytes per line below the width", WithU16(field::kBytesPerLine, 2, 1, 4)},
      {"bytes per line 0", WithU16(field::kBytesPerLine, 0)},
      {"xmax below xmin", WithU16(field::kXMin, 20)},
      {"ymax below ymin", WithU16(field::kYMin, 6)},
      {"8 bits x 2 planes", WithByte(field::kPlanes, 2)},
      {"8 bits x 5 planes", WithByte(field::kPlanes, 5)},
      {"0 planes", WithByte(field::kPlanes, 0)},
      {"2 bits x 2 planes", WithByte(field::kPlanes, 2, 2, 1)},
      {"4 bits x 4 planes", WithByte(field::kPlanes, 4, 4, 1)},
      {"3 bits", WithByte(field::kBitsPerPixel, 3)},
      {"16 bits", WithByte(field::kBitsPerPixel, 16)},
      {"0 bits", WithByte(field::kBitsPerPixel, 0)},
      {"8-bit RLE cut by 1 byte", [] { return GoodFile(8, 1, 20, 6, Cut(1)); }},
      // Cut pixel data, the palette still at the end: reading on into it is no cure.
      {"8-bit RLE cut, palette kept", [] { return GoodFile(8, 1, 40, 30, Cut(20, true, true)); }},
      {"24-bit RLE cut by 1 byte", [] { return GoodFile(8, 3, 20, 6, Cut(1)); }},
      {"32-bit uncompressed cut by 1 byte", [] { return GoodFile(8, 4, 20, 6, Cut(1, false)); }},
      {"4 planes uncompressed cut by 1 byte", [] { return GoodFile(1, 4, 20, 6, Cut(1, false)); }},
      {"CGA RLE cut in half", [] { return GoodFile(2, 1, 20, 6, Cut(10)); }},
      {"run code as the last byte",
       [] {
         auto f = GoodFile(8, 1, 3, 1);
         f.resize(field::kHeaderSize);
         f.insert(f.end(), {0x41, 0x42, 0xC3});
         return f;
       }},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Decode(c.make())) << c.name;
  }
}

// Peak resident set size, which Linux reports in kilobytes; it only ever grows during the process.
long PeakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// 12 KB claiming 65535 x 65535: refused from the header, before the 4 or 12 GB
// picture exists (the peak memory of the process shows it was never filled).
TEST(PcxReader, HugeClaimIsRefusedBeforeAllocating) {
  // One plane claims about 4.3 GB (65535 x 65535 bytes) and three planes about three times that.
  for (int planes : {1, 3}) {
    const std::vector<std::uint8_t> file = HugeClaim(planes, 12 * 1024);
    const long before = PeakResidentKb();
    EXPECT_FALSE(Decode(file)) << planes;
    // A difference under 256 MB shows the decoder never touched a buffer of the claimed size.
    EXPECT_LT(PeakResidentKb() - before, 256 * 1024) << planes;
  }
}

TEST(PcxReader, LoadPcxReadsFilesAndRefusesWhatIsNoFile) {
  test::TempDir dir;
  PcxPixels pixels{8, 3, 3, 2, Content(8, 3, 3, 2, false)};
  const std::vector<std::uint8_t> bytes = test::WritePcx(pixels);
  test::WriteFileBytes(dir / "a.pcx", std::string(bytes.begin(), bytes.end()));

  Picture picture = LoadPcx(dir / "a.pcx");
  ASSERT_TRUE(picture);
  // Pixel (2, 1) of a 3-wide picture is value 1 * 3 + 2 = 5.
  EXPECT_EQ(PixelRgba(picture.get(), 2, 1), ExpectedRgba(pixels, {}, pixels.values[5]));
  // A missing file and a directory both give an empty Picture.
  EXPECT_FALSE(LoadPcx(dir / "missing.pcx"));
  EXPECT_FALSE(LoadPcx(dir.path()));
}

// Files of several hundred KB are read in pieces: a raw line or an RLE pair may
// straddle two of them.
TEST(PcxReader, LoadPcxReadsBigFilesInPieces) {
  test::TempDir dir;
  struct Case {
    const char* name;
    PcxPixels pixels;
    PcxOptions options;
  };
  // After one literal every pixel is a run code and its value, so any even
  // piece size splits a pair.
  PcxPixels pairs{8, 1, 1000, 200, std::vector<std::uint32_t>(200000)};
  // Values go 0x10, 0xD0, 0xC8, 0xD0, and so on. No two neighbours are equal and each is 0xC0 or
  // higher, so each after the first is an escape pair.
  for (std::size_t i = 0; i < pairs.values.size(); ++i) pairs.values[i] = i == 0 ? 0x10 : 0xC8 + i % 2 * 8;
  PcxOptions raw;
  raw.rle = false;
  const Case cases[] = {
      {"rle pairs", pairs, {}},
      {"uncompressed 24-bit, odd line length", {8, 3, 331, 340, Content(8, 3, 331, 340, false)}, raw},
      {"rle 32-bit noise", {8, 4, 420, 420, Content(8, 4, 420, 420, false)}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> bytes = test::WritePcx(c.pixels, c.options);
    // Guards that the file spans several read pieces, so the straddling cases actually happen.
    ASSERT_GT(bytes.size(), 300u * 1024);
    test::WriteFileBytes(dir / "big.pcx", std::string(bytes.begin(), bytes.end()));
    Picture picture = LoadPcx(dir / "big.pcx");
    ASSERT_TRUE(picture);
    const auto width = static_cast<unsigned>(c.pixels.width);
    EXPECT_EQ(ComparePixels(picture.get(),
                            [&](unsigned x, unsigned y) {
                              return ExpectedRgba(c.pixels, c.options, c.pixels.values[y * width + x]);
                            },
                            width, static_cast<unsigned>(c.pixels.height)),
              "");
  }
}

// A file about as large as its picture may have its pieces read ahead by
// another thread while the rows are decoded: the picture is the same
// whichever thread read which piece, before decoding or alongside it, and a
// file cut short still fails. Long runs make a file a fraction of its
// picture: nothing is read ahead then.
TEST(PcxReader, PiecesReadAheadByAnotherThreadGiveTheSamePicture) {
  test::TempDir dir;
  const PcxPixels pixels{8, 1, 2400, 1000, Content(8, 1, 2400, 1000, false)};
  PcxOptions whole;
  whole.trailingPalette = TrailingPalette();
  PcxOptions cut = whole;
  cut.cutPixelBytes = 100000;
  const std::vector<std::uint8_t> bytes = test::WritePcx(pixels, whole);
  // 16 x 64 KB is 1 MB.
  ASSERT_GT(bytes.size(), 16u * 64 * 1024) << "twice as many pieces as are ever read ahead";
  // The in-memory decode is the reference picture for every read-ahead mode.
  const Picture want = Decode(bytes);
  ASSERT_TRUE(want);

  for (const bool alongside : {false, true}) {
    for (const PcxOptions* options : {&whole, &cut}) {
      SCOPED_TRACE(std::string(alongside ? "alongside" : "before") + (options == &cut ? ", cut short" : ""));
      const std::vector<std::uint8_t> file = test::WritePcx(pixels, *options);
      test::WriteFileBytes(dir / "a.pcx", std::string(file.begin(), file.end()));
      PcxFile pcx = PcxFile::Open(dir / "a.pcx");
      ASSERT_TRUE(pcx);
      std::atomic<bool> done{false};
      std::thread reader;
      if (alongside) {
        reader = std::thread([&] {
          // Polls until decoding ends; it yields whenever ReadAhead had nothing to read.
          while (!done.load()) {
            if (!pcx.ReadAhead()) std::this_thread::yield();
          }
        });
      } else {
        int read = 0;
        while (pcx.ReadAhead()) ++read;
        EXPECT_GT(read, 1);
      }
      const bool decoded = pcx.DecodeRows();
      // Set only after DecodeRows returns; the join follows, so `pcx` is not used by both threads
      // after the test moves on.
      done = true;
      if (reader.joinable()) reader.join();
      // A cut file must fail in both modes, whether its pieces were read ahead or not.
      if (options == &cut) {
        EXPECT_FALSE(decoded);
        continue;
      }
      ASSERT_TRUE(decoded);
      const Picture got = pcx.Take();
      // Compares the raw bits, row padding included, so the two pictures must match byte for byte.
      const std::size_t size = FreeImage_GetPitch(want.get()) * FreeImage_GetHeight(want.get());
      ASSERT_EQ(FreeImage_GetPitch(got.get()) * FreeImage_GetHeight(got.get()), size);
      EXPECT_EQ(std::memcmp(FreeImage_GetBits(got.get()), FreeImage_GetBits(want.get()), size), 0);
    }
  }

  // Paired flat rows compress to long runs, so the file is a small fraction of the picture's size.
  const PcxPixels flat{8, 1, 1500, 700, Content(8, 1, 1500, 700, true)};
  const std::vector<std::uint8_t> runs = test::WritePcx(flat);
  test::WriteFileBytes(dir / "runs.pcx", std::string(runs.begin(), runs.end()));
  PcxFile pcx = PcxFile::Open(dir / "runs.pcx");
  ASSERT_TRUE(pcx);
  // With so small a file, ReadAhead declines at once, yet DecodeRows still reads the whole
  // picture.
  EXPECT_FALSE(pcx.ReadAhead());
  EXPECT_TRUE(pcx.DecodeRows());
}

// Real files from other programs' test suites; a bpp of 0 means every other
// decoder refuses the file.
TEST(PcxReader, SampleCorpus) {
  struct Case {
    const char* name;
    unsigned bpp;
  } const cases[] = {
      {"irs_24bit", 24},         {"irs_256-palette", 8},
      {"irs_gmarbles", 8},       {"irs_marbles", 24},
      {"kry_tiny", 4},           {"pil_01r_00", 0},
      {"pil_odd_stride", 8},     {"pil_ossfuzz-4836216264589312", 0},
      {"pil_p_4_planes", 4},     {"pil_pil184", 1},
      {"tm_animals", 4},         {"tm_cga_bw", 1},
      {"tm_cga_fsd", 4},         {"tm_cga_rgbi", 4},
      {"tm_cga_tst1", 4},        {"tm_darkstar", 1},
      {"tm_gmarbles", 0},        {"tm_input", 24},
      {"tm_no-palette-monochrome", 1}, {"tm_rose", 4},
  };
  const std::string folder = std::string(TQ_FIXTURES) + "/pcx/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pcx = folder + c.name + ".pcx";
    // A missing fixture ends the test, rather than counting as a refused file.
    ASSERT_TRUE(std::filesystem::exists(pcx));
    Picture picture = LoadPcx(pcx);
    // A bpp of 0 expects refusal.
    if (c.bpp == 0) {
      EXPECT_FALSE(picture);
      continue;
    }
    ASSERT_TRUE(picture);
    EXPECT_EQ(FreeImage_GetBPP(picture.get()), c.bpp);
    std::optional<platform::PixelBuffer> expected =
        platform::LoadPictureFile(folder + "expected/" + c.name + ".png");
    ASSERT_TRUE(expected);
    const auto width = static_cast<unsigned>(expected->width), height = static_cast<unsigned>(expected->height);
    ASSERT_EQ(FreeImage_GetWidth(picture.get()), width);
    ASSERT_EQ(FreeImage_GetHeight(picture.get()), height);
    const auto want = [&](unsigned x, unsigned y) {
      const std::uint8_t* p = &expected->rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      // Packs the PNG's RGBA bytes as 0xRRGGBBAA, the order PixelRgba and ComparePixels use.
      return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
    };
    EXPECT_EQ(ComparePixels(picture.get(), want, width, height), "");
  }
}

}  // namespace
}  // namespace tq::engine
