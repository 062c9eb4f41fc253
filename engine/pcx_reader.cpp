#include "engine/pcx_reader.h"

#include <FreeImage.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#if defined(__x86_64__) && defined(__GNUC__) && __has_include(<sys/platform/x86.h>)
// A C header: its _Bool is no C++ type, though GCC takes it and clang not.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#define TQ_X86_LEVELS 1
#endif

namespace tq::engine {
namespace {

// The hot loops are built for several instruction sets (wider vectors, bit
// counts in one instruction) and the best one the processor has is taken.
// What it has, and what the system saves on a thread switch, the C library
// found out as the program started: asking the processor again would cost
// about 10 microseconds a question on a virtual machine.
enum class Level { Base, V2, V3 };
struct Processor {
  Level level = Level::Base;
  bool avx2 = false;
  bool vbmi = false;  // AVX-512 F, BW, VBMI and VBMI2 with the BMI bit operations
};

#if TQ_X86_LEVELS
Processor AskProcessor() {
  Processor p;
  const bool v2 = CPU_FEATURE_ACTIVE(SSE3) && CPU_FEATURE_ACTIVE(SSSE3) && CPU_FEATURE_ACTIVE(SSE4_1) &&
                  CPU_FEATURE_ACTIVE(SSE4_2) && CPU_FEATURE_ACTIVE(POPCNT) && CPU_FEATURE_ACTIVE(CMPXCHG16B) &&
                  CPU_FEATURE_ACTIVE(LAHF64_SAHF64);
  p.avx2 = CPU_FEATURE_ACTIVE(AVX) && CPU_FEATURE_ACTIVE(AVX2);
  const bool v3 = v2 && p.avx2 && CPU_FEATURE_ACTIVE(FMA) && CPU_FEATURE_ACTIVE(F16C) && CPU_FEATURE_ACTIVE(MOVBE) &&
                  CPU_FEATURE_ACTIVE(BMI1) && CPU_FEATURE_ACTIVE(BMI2) && CPU_FEATURE_ACTIVE(LZCNT);
  p.level = v3 ? Level::V3 : v2 ? Level::V2 : Level::Base;
  p.vbmi = v3 && CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512BW) && CPU_FEATURE_ACTIVE(AVX512_VBMI) &&
           CPU_FEATURE_ACTIVE(AVX512_VBMI2);
  return p;
}
#else
Processor AskProcessor() { return {}; }
#endif

const Processor& ThisProcessor() {
  static const Processor processor = AskProcessor();
  return processor;
}

// Defines Name(Params) to call Name##Body, built for the best level the
// processor has; Name##Body must be always inlined so each build gets its
// own code.
#if TQ_X86_LEVELS
#define TQ_BY_LEVEL(Result, Name, Params, Args)                                                  \
  [[gnu::target("arch=x86-64-v3")]] Result Name##V3 Params { return Name##Body Args; }           \
  [[gnu::target("arch=x86-64-v2")]] Result Name##V2 Params { return Name##Body Args; }           \
  Result Name Params {                                                                          \
    switch (ThisProcessor().level) {                                                            \
      case Level::V3: return Name##V3 Args;                                                     \
      case Level::V2: return Name##V2 Args;                                                     \
      case Level::Base: break;                                                                  \
    }                                                                                           \
    return Name##Body Args;                                                                     \
  }
#else
#define TQ_BY_LEVEL(Result, Name, Params, Args) \
  Result Name Params { return Name##Body Args; }
#endif

// File header: 128 bytes, little-endian fields.
constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kManufacturerAt = 0;
constexpr std::size_t kEncodingAt = 2;
constexpr std::size_t kBitsPerPixelAt = 3;
constexpr std::size_t kXMinAt = 4;
constexpr std::size_t kYMinAt = 6;
constexpr std::size_t kXMaxAt = 8;
constexpr std::size_t kYMaxAt = 10;
constexpr std::size_t kHDpiAt = 12;
constexpr std::size_t kVDpiAt = 14;
constexpr std::size_t kHeaderPaletteAt = 16;  // 16 RGB triples
constexpr std::size_t kPlanesAt = 65;
constexpr std::size_t kBytesPerLineAt = 66;   // per plane

constexpr std::uint8_t kManufacturer = 0x0A;
constexpr std::uint8_t kEncodingNone = 0;
constexpr std::uint8_t kEncodingRle = 1;

// RLE: a byte with both top bits set repeats the next byte (byte & 0x3F) times.
constexpr std::uint8_t kRunFlag = 0xC0;
constexpr std::uint8_t kRunCountMask = 0x3F;
constexpr std::size_t kLongestRun = 63;

// 256-colour palette: 0x0C, then 256 RGB triples, as the last bytes of the file.
constexpr std::uint8_t kTrailingPaletteMarker = 0x0C;
constexpr std::size_t kTrailingPaletteSize = 1 + 256 * 3;

constexpr double kMetresPerInch = 0.0254;

std::uint16_t U16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Where a picture's colours come from.
enum class Colours { BlackWhite, Header, TrailingOrGrey, Direct };

struct Lines {
  unsigned width;
  unsigned bytesPerLine;  // per plane
};
// Turns one decoded line (planes one after the other) into a FreeImage scan line.
using LineUnpacker = void (*)(const std::uint8_t* line, const Lines& lines, std::uint8_t* out);

// Bytes of a plane line that hold pixels; the rest is the writer's padding.
std::size_t UsedBytes(const Lines& lines, unsigned bits) {
  return (static_cast<std::size_t>(lines.width) * bits + 7) / 8;
}

// Same bit layout in file and picture (1-, 4- and 8-bit single plane).
template <unsigned Bits>
void CopyLine(const std::uint8_t* line, const Lines& lines, std::uint8_t* out) {
  std::memcpy(out, line, UsedBytes(lines, Bits));
}

// 2-bit pixels, four to a byte -> 4-bit, two to a byte.
constexpr auto kCgaToNibbles = [] {
  std::array<std::array<std::uint8_t, 2>, 256> table{};
  for (unsigned b = 0; b < 256; ++b) {
    table[b][0] = static_cast<std::uint8_t>(((b >> 6) & 3) << 4 | ((b >> 4) & 3));
    table[b][1] = static_cast<std::uint8_t>(((b >> 2) & 3) << 4 | (b & 3));
  }
  return table;
}();

void CgaLine(const std::uint8_t* line, const Lines& lines, std::uint8_t* out) {
  // The scan line holds ceil(width / 8) * 4 bytes, so whole input bytes fit.
  const std::size_t bytes = UsedBytes(lines, 2);
  for (std::size_t i = 0; i < bytes; ++i, out += 2) {
    out[0] = kCgaToNibbles[line[i]][0];
    out[1] = kCgaToNibbles[line[i]][1];
  }
}

// Plane bytes from `begin` to `end`, each 8 pixels of 1 bit in up to 4
// planes (plane 0 gives an index's lowest bit) -> 4 bytes of two 4-bit
// indices each, first pixel in the high nibble. Bit tricks rather than a
// table, so that vector code does many columns at once: the planes' even and
// odd bits are paired up, then the pairs.
template <unsigned Planes>
void PlanarColumns(const std::uint8_t* p0, const std::uint8_t* p1, const std::uint8_t* p2, const std::uint8_t* p3,
                   std::uint8_t* out, std::size_t begin, std::size_t end) {
  for (std::size_t i = begin; i < end; ++i) {
    const unsigned a = p0[i], b = p1[i], c = Planes > 2 ? p2[i] : 0, d = Planes > 3 ? p3[i] : 0;
    const unsigned lo01 = (a & 0x55) | (b & 0x55) << 1, hi01 = (a >> 1 & 0x55) | (b & 0xAA);
    const unsigned lo23 = (c & 0x55) | (d & 0x55) << 1, hi23 = (c >> 1 & 0x55) | (d & 0xAA);
    // Nibbles of the pixels at even (x) and odd (y) pairs of bit positions.
    const unsigned x = (lo01 & 0x33) | (lo23 & 0x33) << 2, y = (lo01 >> 2 & 0x33) | (lo23 & 0xCC);
    const unsigned xh = (hi01 & 0x33) | (hi23 & 0x33) << 2, yh = (hi01 >> 2 & 0x33) | (hi23 & 0xCC);
    out[4 * i] = static_cast<std::uint8_t>(y >> 4 | (yh & 0xF0));
    out[4 * i + 1] = static_cast<std::uint8_t>(x >> 4 | (xh & 0xF0));
    out[4 * i + 2] = static_cast<std::uint8_t>((y & 0x0F) | (yh & 0x0F) << 4);
    out[4 * i + 3] = static_cast<std::uint8_t>((x & 0x0F) | (xh & 0x0F) << 4);
  }
}

#if defined(__SSE2__)
// The same steps on 16 columns at a time; returns how many columns it did.
// Shifts work on 16-bit lanes, so each is masked to bits of its own byte.
template <unsigned Planes>
std::size_t PlanarColumns16(const std::uint8_t* p0, const std::uint8_t* p1, const std::uint8_t* p2,
                            const std::uint8_t* p3, std::uint8_t* out, std::size_t bytes) {
  const __m128i m55 = _mm_set1_epi8(0x55), mAA = _mm_set1_epi8(static_cast<char>(0xAA));
  const __m128i m33 = _mm_set1_epi8(0x33), mCC = _mm_set1_epi8(static_cast<char>(0xCC));
  const __m128i m0F = _mm_set1_epi8(0x0F), mF0 = _mm_set1_epi8(static_cast<char>(0xF0));
  auto load = [](const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  auto lows = [&](__m128i even, __m128i odd) {  // bit 2k of each in bits 2k, 2k + 1
    const __m128i o = _mm_and_si128(odd, m55);
    return _mm_or_si128(_mm_and_si128(even, m55), _mm_add_epi8(o, o));
  };
  auto highs = [&](__m128i even, __m128i odd) {  // bit 2k + 1 of each in bits 2k, 2k + 1
    return _mm_or_si128(_mm_and_si128(_mm_srli_epi16(even, 1), m55), _mm_and_si128(odd, mAA));
  };
  std::size_t i = 0;
  for (; i + 16 <= bytes; i += 16) {
    const __m128i a = load(p0 + i), b = load(p1 + i);
    const __m128i c = Planes > 2 ? load(p2 + i) : _mm_setzero_si128();
    const __m128i d = Planes > 3 ? load(p3 + i) : _mm_setzero_si128();
    const __m128i lo01 = lows(a, b), hi01 = highs(a, b), lo23 = lows(c, d), hi23 = highs(c, d);
    auto evenPairs = [&](__m128i p01, __m128i p23) {
      return _mm_or_si128(_mm_and_si128(p01, m33), _mm_slli_epi16(_mm_and_si128(p23, m33), 2));
    };
    auto oddPairs = [&](__m128i p01, __m128i p23) {
      return _mm_or_si128(_mm_and_si128(_mm_srli_epi16(p01, 2), m33), _mm_and_si128(p23, mCC));
    };
    const __m128i x = evenPairs(lo01, lo23), y = oddPairs(lo01, lo23);
    const __m128i xh = evenPairs(hi01, hi23), yh = oddPairs(hi01, hi23);
    auto upper = [&](__m128i l, __m128i h) {
      return _mm_or_si128(_mm_and_si128(_mm_srli_epi16(l, 4), m0F), _mm_and_si128(h, mF0));
    };
    auto lower = [&](__m128i l, __m128i h) {
      return _mm_or_si128(_mm_and_si128(l, m0F), _mm_slli_epi16(_mm_and_si128(h, m0F), 4));
    };
    const __m128i o0 = upper(y, yh), o1 = upper(x, xh), o2 = lower(y, yh), o3 = lower(x, xh);
    // Byte i of o0..o3 become output bytes 4i to 4i + 3.
    const __m128i t01lo = _mm_unpacklo_epi8(o0, o1), t01hi = _mm_unpackhi_epi8(o0, o1);
    const __m128i t23lo = _mm_unpacklo_epi8(o2, o3), t23hi = _mm_unpackhi_epi8(o2, o3);
    __m128i* o = reinterpret_cast<__m128i*>(out + 4 * i);
    _mm_storeu_si128(o, _mm_unpacklo_epi16(t01lo, t23lo));
    _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(t01lo, t23lo));
    _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(t01hi, t23hi));
    _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(t01hi, t23hi));
  }
  return i;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// The same on 32 columns at a time, for processors with AVX2.
namespace avx2 {
#define TQ_AVX2 [[gnu::target("avx2"), gnu::always_inline]] inline
TQ_AVX2 __m256i Bytes(int value) { return _mm256_set1_epi8(static_cast<char>(value)); }
TQ_AVX2 __m256i And(__m256i a, int mask) { return _mm256_and_si256(a, Bytes(mask)); }
TQ_AVX2 __m256i Or(__m256i a, __m256i b) { return _mm256_or_si256(a, b); }
TQ_AVX2 __m256i Load(const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
TQ_AVX2 __m256i Lows(__m256i even, __m256i odd) {
  const __m256i o = And(odd, 0x55);
  return Or(And(even, 0x55), _mm256_add_epi8(o, o));
}
TQ_AVX2 __m256i Highs(__m256i even, __m256i odd) { return Or(And(_mm256_srli_epi16(even, 1), 0x55), And(odd, 0xAA)); }
TQ_AVX2 __m256i EvenPairs(__m256i p01, __m256i p23) { return Or(And(p01, 0x33), _mm256_slli_epi16(And(p23, 0x33), 2)); }
TQ_AVX2 __m256i OddPairs(__m256i p01, __m256i p23) { return Or(And(_mm256_srli_epi16(p01, 2), 0x33), And(p23, 0xCC)); }
TQ_AVX2 __m256i Upper(__m256i l, __m256i h) { return Or(And(_mm256_srli_epi16(l, 4), 0x0F), And(h, 0xF0)); }
TQ_AVX2 __m256i Lower(__m256i l, __m256i h) { return Or(And(l, 0x0F), _mm256_slli_epi16(And(h, 0x0F), 4)); }
#undef TQ_AVX2

// Unpacking works within each 16-byte half, so the halves are put in order at the end.
template <unsigned Planes>
[[gnu::target("avx2")]] std::size_t PlanarColumns(const std::uint8_t* p0, const std::uint8_t* p1,
                                                   const std::uint8_t* p2, const std::uint8_t* p3, std::uint8_t* out,
                                                   std::size_t bytes) {
  std::size_t i = 0;
  for (; i + 32 <= bytes; i += 32) {
    const __m256i a = Load(p0 + i), b = Load(p1 + i);
    const __m256i c = Planes > 2 ? Load(p2 + i) : _mm256_setzero_si256();
    const __m256i d = Planes > 3 ? Load(p3 + i) : _mm256_setzero_si256();
    const __m256i lo01 = Lows(a, b), hi01 = Highs(a, b), lo23 = Lows(c, d), hi23 = Highs(c, d);
    const __m256i x = EvenPairs(lo01, lo23), y = OddPairs(lo01, lo23);
    const __m256i xh = EvenPairs(hi01, hi23), yh = OddPairs(hi01, hi23);
    const __m256i o0 = Upper(y, yh), o1 = Upper(x, xh), o2 = Lower(y, yh), o3 = Lower(x, xh);
    const __m256i t01lo = _mm256_unpacklo_epi8(o0, o1), t01hi = _mm256_unpackhi_epi8(o0, o1);
    const __m256i t23lo = _mm256_unpacklo_epi8(o2, o3), t23hi = _mm256_unpackhi_epi8(o2, o3);
    // Columns 0-3 | 16-19, 4-7 | 20-23, 8-11 | 24-27, 12-15 | 28-31.
    const __m256i r0 = _mm256_unpacklo_epi16(t01lo, t23lo), r1 = _mm256_unpackhi_epi16(t01lo, t23lo);
    const __m256i r2 = _mm256_unpacklo_epi16(t01hi, t23hi), r3 = _mm256_unpackhi_epi16(t01hi, t23hi);
    __m256i* o = reinterpret_cast<__m256i*>(out + 4 * i);
    _mm256_storeu_si256(o, _mm256_permute2x128_si256(r0, r1, 0x20));
    _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(r2, r3, 0x20));
    _mm256_storeu_si256(o + 2, _mm256_permute2x128_si256(r0, r1, 0x31));
    _mm256_storeu_si256(o + 3, _mm256_permute2x128_si256(r2, r3, 0x31));
  }
  return i;
}
}  // namespace avx2
#endif

// 1 bit in 2 to 4 planes -> 4-bit index.
template <unsigned Planes>
void PlanarLine(const std::uint8_t* line, const Lines& lines, std::uint8_t* out) {
  // The 4-bit scan line is ceil(width / 8) * 4 bytes: 4 whole bytes per plane byte.
  const std::size_t bytes = UsedBytes(lines, 1);
  const std::uint8_t* p1 = line + lines.bytesPerLine;
  const std::uint8_t* p2 = p1 + lines.bytesPerLine;
  const std::uint8_t* p3 = p2 + lines.bytesPerLine;
  std::size_t done = 0;
#if defined(__x86_64__) && defined(__GNUC__)
  if (ThisProcessor().avx2) done = avx2::PlanarColumns<Planes>(line, p1, p2, p3, out, bytes);
#endif
#if defined(__SSE2__)
  done += PlanarColumns16<Planes>(line + done, p1 + done, p2 + done, p3 + done, out + 4 * done, bytes - done);
#endif
  PlanarColumns<Planes>(line, p1, p2, p3, out, done, bytes);
}

// 8 bits in 3 or 4 planes (R, G, B, A) -> FreeImage's channel order. Blocks
// of a fixed length let the compiler turn the inner loop into shuffles.
template <unsigned Planes>
[[gnu::always_inline]] inline void InterleaveChannels(const std::uint8_t* __restrict line, std::size_t stride,
                                                      std::size_t width, std::uint8_t* __restrict out) {
  const std::uint8_t* __restrict r = line;
  const std::uint8_t* __restrict g = r + stride;
  const std::uint8_t* __restrict b = g + stride;
  const std::uint8_t* __restrict a = b + stride;
  constexpr std::size_t kBlock = 32;
  std::size_t x = 0;
  for (; x + kBlock <= width; x += kBlock) {
    for (std::size_t i = 0; i < kBlock; ++i) {
      out[(x + i) * Planes + FI_RGBA_RED] = r[x + i];
      out[(x + i) * Planes + FI_RGBA_GREEN] = g[x + i];
      out[(x + i) * Planes + FI_RGBA_BLUE] = b[x + i];
      if constexpr (Planes == 4) out[(x + i) * Planes + FI_RGBA_ALPHA] = a[x + i];
    }
  }
  for (; x < width; ++x) {
    out[x * Planes + FI_RGBA_RED] = r[x];
    out[x * Planes + FI_RGBA_GREEN] = g[x];
    out[x * Planes + FI_RGBA_BLUE] = b[x];
    if constexpr (Planes == 4) out[x * Planes + FI_RGBA_ALPHA] = a[x];
  }
}

[[gnu::always_inline]] inline void Interleave3Body(const std::uint8_t* line, std::size_t stride, std::size_t width,
                                                   std::uint8_t* out) {
  InterleaveChannels<3>(line, stride, width, out);
}
[[gnu::always_inline]] inline void Interleave4Body(const std::uint8_t* line, std::size_t stride, std::size_t width,
                                                   std::uint8_t* out) {
  InterleaveChannels<4>(line, stride, width, out);
}
TQ_BY_LEVEL(void, Interleave3, (const std::uint8_t* line, std::size_t stride, std::size_t width, std::uint8_t* out),
            (line, stride, width, out))
TQ_BY_LEVEL(void, Interleave4, (const std::uint8_t* line, std::size_t stride, std::size_t width, std::uint8_t* out),
            (line, stride, width, out))

template <unsigned Planes>
void RgbLine(const std::uint8_t* line, const Lines& lines, std::uint8_t* out) {
  if constexpr (Planes == 3) {
    Interleave3(line, lines.bytesPerLine, lines.width, out);
  } else {
    Interleave4(line, lines.bytesPerLine, lines.width, out);
  }
}

struct Layout {
  unsigned bits;
  unsigned planes;
  unsigned pictureBpp;
  Colours colours;
  LineUnpacker unpack;
  bool copies;  // the scan line holds the plane line's bytes as they are
};

// Every layout we read; anything else is refused.
constexpr Layout kLayouts[] = {
    {1, 1, 1, Colours::BlackWhite, CopyLine<1>, true},
    {1, 2, 4, Colours::Header, PlanarLine<2>, false},
    {1, 3, 4, Colours::Header, PlanarLine<3>, false},
    {1, 4, 4, Colours::Header, PlanarLine<4>, false},
    {2, 1, 4, Colours::Header, CgaLine, false},
    {4, 1, 4, Colours::Header, CopyLine<4>, true},
    {8, 1, 8, Colours::TrailingOrGrey, CopyLine<8>, true},
    {8, 3, 24, Colours::Direct, RgbLine<3>, false},
    {8, 4, 32, Colours::Direct, RgbLine<4>, false},
};

const Layout* FindLayout(unsigned bits, unsigned planes) {
  for (const Layout& layout : kLayouts) {
    if (layout.bits == bits && layout.planes == planes) return &layout;
  }
  return nullptr;
}

// Version-3 writers leave the header palette all zero and mean these colours.
constexpr std::uint8_t kEgaPalette[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

void SetPalette(FIBITMAP* dib, const std::uint8_t* triples, unsigned count) {
  RGBQUAD* palette = FreeImage_GetPalette(dib);
  for (unsigned i = 0; i < count; ++i) {
    palette[i].rgbRed = triples[i * 3];
    palette[i].rgbGreen = triples[i * 3 + 1];
    palette[i].rgbBlue = triples[i * 3 + 2];
    palette[i].rgbReserved = 0;
  }
}

void SetGreyPalette(FIBITMAP* dib, unsigned count) {
  RGBQUAD* palette = FreeImage_GetPalette(dib);
  for (unsigned i = 0; i < count; ++i) {
    const auto v = static_cast<BYTE>(i * 255 / (count - 1));
    palette[i] = RGBQUAD{v, v, v, 0};
  }
}

void SetColours(FIBITMAP* dib, Colours colours, const std::uint8_t* header,
                const std::uint8_t* trailing) {
  switch (colours) {
    case Colours::BlackWhite:
      SetGreyPalette(dib, 2);
      break;
    case Colours::Header: {
      const std::uint8_t* triples = header + kHeaderPaletteAt;
      const bool allZero = std::all_of(triples, triples + 48, [](std::uint8_t v) { return v == 0; });
      SetPalette(dib, allZero ? &kEgaPalette[0][0] : triples, 16);
      break;
    }
    case Colours::TrailingOrGrey:
      if (trailing) {
        SetPalette(dib, trailing, 256);
      } else {
        SetGreyPalette(dib, 256);
      }
      break;
    case Colours::Direct:
      break;
  }
}

// Where the file's bytes come from: memory, or a file read in pieces so a big
// file never needs a second big buffer beside the picture.
class Input {
 public:
  virtual ~Input() = default;
  // The last `count` bytes of the file; false when they cannot be read.
  virtual bool ReadTail(std::uint8_t* out, std::size_t count) = 0;
  // Starts handing out the `length` pixel bytes after the header, which
  // decode to `decoded` bytes.
  virtual bool Begin(std::uint64_t length, std::uint64_t decoded) = 0;
  // The next piece of pixel bytes; false at their end.
  virtual bool Next(const std::uint8_t*& begin, const std::uint8_t*& end) = 0;
};

class MemoryInput final : public Input {
 public:
  MemoryInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool ReadTail(std::uint8_t* out, std::size_t count) override {
    std::memcpy(out, data_ + size_ - count, count);
    return true;
  }
  bool Begin(std::uint64_t length, std::uint64_t) override {
    length_ = static_cast<std::size_t>(length);
    return true;
  }
  bool Next(const std::uint8_t*& begin, const std::uint8_t*& end) override {
    if (length_ == 0) return false;
    begin = data_ + kHeaderSize;
    end = begin + length_;
    length_ = 0;
    return true;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t length_ = 0;
};

// A file read in pieces, each at its own place in the file, so that another
// thread with time to spare can read the next ones ahead (ReadAhead) while
// this one decodes; the decoding thread reads any piece not read yet itself.
class FileInput final : public Input {
 public:
  FileInput(std::FILE* file, std::uint64_t size) : file_(file), size_(size) {}
  bool ReadTail(std::uint8_t* out, std::size_t count) override {
    return std::fseek(file_, static_cast<long>(size_ - count), SEEK_SET) == 0 &&
           std::fread(out, 1, count, file_) == count;
  }
  bool Begin(std::uint64_t length, std::uint64_t decoded) override {
    length_ = length;
    pieceSize_ = static_cast<std::size_t>(std::min<std::uint64_t>(length, kPieceSize));
    pieces_ = pieceSize_ == 0 ? 0 : (length + pieceSize_ - 1) / pieceSize_;
    // Reading ahead pays where the file is about as large as the picture
    // (few runs): there the decoding thread spends about as long reading as
    // decoding, and the writer waits for rows. Where runs are long the
    // writer is the one behind, and a single piece comes from the heap's
    // reused memory rather than fresh pages.
    const bool ahead = length >= decoded / 2;
    slotCount_ = ahead ? static_cast<unsigned>(std::clamp<std::uint64_t>(pieces_, 1, kSlots)) : 1;
    memory_.reset(new (std::nothrow) std::uint8_t[std::max<std::size_t>(pieceSize_, 1) * slotCount_]);
    return memory_ != nullptr;
  }
  bool Next(const std::uint8_t*& begin, const std::uint8_t*& end) override {
    const std::uint64_t piece = handed_;
    if (ended_ || piece >= pieces_) return false;
    std::size_t got = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      handed_ = piece + 1;  // the slot of the piece before may be read into again
      if (claimed_ == piece) {
        claimed_ = piece + 1;
        lock.unlock();
        got = ReadPiece(piece);
      } else {
        // Read ahead, or being read right now.
        const Slot& slot = slots_[piece % slotCount_];
        ready_.wait(lock, [&] { return slot.piece == piece + 1; });
        got = slot.got;
      }
    }
    if (got == 0) return false;
    ended_ = got < PieceBytes(piece);  // cut short: nothing after it counts
    begin = Memory(piece);
    end = begin + got;
    return true;
  }
  // Reads the next piece not read yet into a free slot; false when there is
  // none (every piece read, or every other slot holds one not decoded yet).
  bool ReadAhead() {
    std::uint64_t piece = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Never into the slot of the piece being decoded (handed_ - 1).
      if (claimed_ >= pieces_ || claimed_ + 1 >= handed_ + slotCount_) return false;
      piece = claimed_++;
    }
    const std::size_t got = ReadPiece(piece);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slots_[piece % slotCount_] = Slot{piece + 1, got};
    }
    ready_.notify_all();
    return true;
  }

 private:
  // Small enough to come from the heap's reused memory rather than fresh pages.
  static constexpr std::size_t kPieceSize = 64 * 1024;
  static constexpr unsigned kSlots = 8;
  struct Slot {
    std::uint64_t piece = 0;  // the piece it holds, plus one; 0 for none
    std::size_t got = 0;
  };

  std::size_t PieceBytes(std::uint64_t piece) const {
    return static_cast<std::size_t>(std::min<std::uint64_t>(pieceSize_, length_ - piece * pieceSize_));
  }
  std::uint8_t* Memory(std::uint64_t piece) const { return memory_.get() + (piece % slotCount_) * pieceSize_; }
  // How much of the piece there is: all of it unless the file ends or fails first.
  std::size_t ReadPiece(std::uint64_t piece) const {
    std::uint8_t* out = Memory(piece);
    const std::size_t want = PieceBytes(piece);
    const auto at = static_cast<off_t>(kHeaderSize + piece * pieceSize_);
    std::size_t done = 0;
    while (done < want) {
      const ssize_t n = pread(fileno(file_), out + done, want - done, at + static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

  std::FILE* file_;
  std::uint64_t size_;
  std::uint64_t length_ = 0, pieces_ = 0;
  std::size_t pieceSize_ = 0;
  unsigned slotCount_ = 1;
  std::unique_ptr<std::uint8_t[]> memory_;
  bool ended_ = false;
  std::mutex mutex_;
  std::condition_variable ready_;
  // Changed under the mutex: handed_ by the decoding thread alone.
  std::uint64_t handed_ = 0;   // pieces handed out to decode
  std::uint64_t claimed_ = 0;  // pieces taken to be read, by either thread
  Slot slots_[kSlots];
};

// The input is looked at a window at a time: bit i set when byte i of the
// kWindow bytes at `p` has both top bits set, a run code or the value of one.
constexpr unsigned kWindow = 64;
[[gnu::always_inline]] inline std::uint64_t Flagged(const std::uint8_t* p) {
#if defined(__SSE2__)
  const __m128i flag = _mm_set1_epi8(static_cast<char>(kRunFlag));
  auto quarter = [&](unsigned i) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    // Unsigned bytes >= 0xC0 are those the unsigned maximum leaves alone.
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(bytes, flag), bytes)));
    return static_cast<std::uint64_t>(mask) << (16 * i);
  };
  static_assert(kWindow == 64);
  return quarter(0) | quarter(1) | quarter(2) | quarter(3);
#else
  std::uint64_t flagged = 0;
  for (unsigned i = 0; i < kWindow; ++i) flagged |= static_cast<std::uint64_t>(p[i] >= kRunFlag) << i;
  return flagged;
#endif
}

using Bytes32 = std::uint8_t __attribute__((vector_size(32)));

// Copies at least `count` bytes and at most kWindow: one or two wide stores
// rather than a copy of the stretch's own length.
[[gnu::always_inline]] inline void CopyStretch(std::uint8_t* out, const std::uint8_t* from, std::size_t count) {
  Bytes32 bytes;
  std::memcpy(&bytes, from, sizeof bytes);
  std::memcpy(out, &bytes, sizeof bytes);
  if (count > sizeof bytes) {
    std::memcpy(&bytes, from + sizeof bytes, sizeof bytes);
    std::memcpy(out + sizeof bytes, &bytes, sizeof bytes);
  }
}

// Writes `value` over at least `run` bytes and at most kLongestRun + 1, the
// same way. Most runs of photographs are short, those of drawings long, so
// neither branch is often a surprise.
[[gnu::always_inline]] inline void Fill(std::uint8_t* out, std::uint8_t value, std::size_t run) {
  const Bytes32 fill = Bytes32{} + value;
  std::memcpy(out, &fill, sizeof fill);
  if (run > sizeof fill) std::memcpy(out + sizeof fill, &fill, sizeof fill);
}
static_assert(2 * sizeof(Bytes32) == kWindow && kWindow == kLongestRun + 1);

// Room one token may need: a stretch of literals short of a window, then a run's fill.
constexpr std::ptrdiff_t kBulkRoom = 2 * kWindow;
// Input a window may read: its own bytes, and a copy of literals reaching past its end.
constexpr std::ptrdiff_t kBulkInput = 2 * kWindow;

struct Cursor {
  std::uint8_t* out;
  const std::uint8_t* next;
};

// The codes proper among a window's flagged bytes, the window starting with
// a token: a flagged byte right after a code is its value. An unflagged byte
// always ends a token (a literal, or a value), so each stretch of flagged
// bytes starts with a code, and its codes are those an even distance from
// its start. Found for the whole window at once, the codes need not be
// walked one token after another.
[[gnu::always_inline]] inline std::uint64_t CodesProper(std::uint64_t flagged) {
  constexpr std::uint64_t kEven = 0x5555555555555555;
  const std::uint64_t starts = flagged & ~(flagged << 1);
  // Adding its start bit carries through a stretch and clears it: what is
  // left are the stretches that start at odd places.
  const std::uint64_t fromOdd = flagged & (flagged + (starts & kEven));
  const std::uint64_t fromEven = flagged & ~fromOdd;
  return (fromEven & kEven) | (fromOdd & ~kEven);
}

// A window's walk ends before its last two bytes, so a pair never reaches
// past the window; the next window starts where the walk ends.
constexpr std::size_t kWalkEnd = kWindow - 2;

// Decodes the tokens of one window whose flagged bytes are `flagged`;
// returns how many input bytes it took. With CheckRoom it stops when the
// line has no room for another token; without, the caller has made sure of
// room for every token.
template <bool CheckRoom>
[[gnu::always_inline]] inline std::size_t WalkWindow(std::uint8_t*& out, const std::uint8_t* stop,
                                                     const std::uint8_t* next, std::uint64_t flagged) {
  std::uint64_t codes = CodesProper(flagged) & ((std::uint64_t{1} << kWalkEnd) - 1);
  std::size_t at = 0;
  while (codes != 0) {
    const auto code = static_cast<std::size_t>(std::countr_zero(codes));
    codes &= codes - 1;
    CopyStretch(out, next + at, code - at);
    out += code - at;
    const std::size_t run = next[code] & kRunCountMask;
    Fill(out, next[code + 1], run);
    out += run;
    at = code + 2;
    if (CheckRoom && stop - out < kBulkRoom) return at;
  }
  if (at < kWalkEnd) {
    CopyStretch(out, next + at, kWalkEnd - at);
    out += kWalkEnd - at;
    at = kWalkEnd;
  }
  return at;
}

// WalkWindow, where the line surely holds all a window can give (each
// flagged byte a longest run) without checking room token by token.
[[gnu::always_inline]] inline std::size_t Walk(std::uint8_t*& out, const std::uint8_t* stop, const std::uint8_t* next,
                                               std::uint64_t flagged) {
  const auto most = static_cast<std::ptrdiff_t>(kLongestRun * static_cast<unsigned>(std::popcount(flagged)));
  return stop - out >= kBulkRoom + most ? WalkWindow<false>(out, stop, next, flagged)
                                        : WalkWindow<true>(out, stop, next, flagged);
}

// RLE in bulk while the line has room for the widest stores and the input
// holds a whole window and more: the run codes of a window are found at
// once, then each stretch of literals up to the next code is copied whole
// and each run is one fill of which only its length counts.
[[gnu::always_inline]] inline Cursor DecodeRleBulkBody(std::uint8_t* out, const std::uint8_t* stop,
                                                       const std::uint8_t* next, const std::uint8_t* end) {
  while (stop - out >= kBulkRoom && end - next >= kBulkInput) next += Walk(out, stop, next, Flagged(next));
  return {out, next};
}
TQ_BY_LEVEL(Cursor, DecodeRleBulk,
            (std::uint8_t * out, const std::uint8_t* stop, const std::uint8_t* next, const std::uint8_t* end),
            (out, stop, next, end))

#if defined(__x86_64__) && defined(__GNUC__)
// Blocks of input whose tokens give at most 64 bytes in all (literals, the
// short runs of dithered pictures) decoded whole in vector registers, for
// processors with the byte permutes and compress of AVX-512 VBMI and VBMI2;
// longer runs go the token walk as above.
namespace vbmi {
// GCC 12 takes the placeholder its AVX-512 headers use for lanes a result
// leaves undefined for an uninitialised variable.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#define TQ_VBMI [[gnu::target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")]]

TQ_VBMI [[gnu::always_inline]] inline __m512i Bytes(int value) { return _mm512_set1_epi8(static_cast<char>(value)); }

// Byte i of the result is byte i - K of v; zero below K.
template <int K>
TQ_VBMI [[gnu::always_inline]] inline __m512i Up(__m512i v, __m512i iota) {
  return _mm512_maskz_permutexvar_epi8(~std::uint64_t{0} << K, _mm512_sub_epi8(iota, Bytes(K)), v);
}

// One halving step of a search in every byte j at once: `last` is, for
// each j, the index of a giving byte known to start at or before j (or -1);
// it moves Step further when that one does too.
template <int Step>
TQ_VBMI [[gnu::always_inline]] inline __m512i Halve(__m512i last, __m512i starts, __m512i iota) {
  const __m512i further = _mm512_add_epi8(last, Bytes(Step));
  return _mm512_mask_mov_epi8(last, _mm512_cmple_epu8_mask(_mm512_permutexvar_epi8(further, starts), iota), further);
}

// The output of the input `bytes` whose `counts` (how many bytes each gives:
// a literal 1, a code 0, a run's value its count, a byte past the block 0)
// add up to `total`, at most 64.
TQ_VBMI [[gnu::always_inline]] inline __m512i Expand(__m512i bytes, __m512i counts, unsigned total, __m512i iota) {
  __m512i ends = counts;  // where each byte's output ends: running sums, none above 64
  ends = _mm512_add_epi8(ends, Up<1>(ends, iota));
  ends = _mm512_add_epi8(ends, Up<2>(ends, iota));
  ends = _mm512_add_epi8(ends, Up<4>(ends, iota));
  ends = _mm512_add_epi8(ends, Up<8>(ends, iota));
  ends = _mm512_add_epi8(ends, Up<16>(ends, iota));
  ends = _mm512_add_epi8(ends, Up<32>(ends, iota));
  // The bytes that give output, in order, and where each one's output starts;
  // past the last, starts no output byte reaches.
  const std::uint64_t giving = _mm512_test_epi8_mask(counts, counts);
  const __m512i given = _mm512_maskz_compress_epi8(giving, bytes);
  const __m512i starts = _mm512_mask_compress_epi8(Bytes(0xFF), giving, _mm512_sub_epi8(ends, counts));
  // Output byte j comes from the last giving byte that starts at or before
  // j: found for all j at once by halving steps. As each giving byte gives
  // at least one, that one is at most j and at least j - extra, where extra
  // is what runs give beyond one byte each; so the search starts at
  // j - (2^steps - 1), or 0, and never looks past j. The short runs of
  // photographs need one or four steps instead of six.
  const unsigned extra = total - static_cast<unsigned>(std::popcount(giving));
  __m512i last;
  if (extra < 2) {
    last = Halve<1>(_mm512_subs_epu8(iota, Bytes(1)), starts, iota);
  } else if (extra < 16) {
    last = Halve<8>(_mm512_subs_epu8(iota, Bytes(15)), starts, iota);
    last = Halve<4>(last, starts, iota);
    last = Halve<2>(last, starts, iota);
    last = Halve<1>(last, starts, iota);
  } else {
    last = Halve<32>(Bytes(-1), starts, iota);
    last = Halve<16>(last, starts, iota);
    last = Halve<8>(last, starts, iota);
    last = Halve<4>(last, starts, iota);
    last = Halve<2>(last, starts, iota);
    last = Halve<1>(last, starts, iota);
  }
  return _mm512_permutexvar_epi8(last, given);
}

// Input bytes a block decodes. Blocks of a whole window would give more
// than a window of output too often (half the bytes of a photograph's
// file are codes); a little less, and a block seldom does.
constexpr unsigned kBlock = 60;
constexpr std::uint64_t kInBlock = (std::uint64_t{1} << kBlock) - 1;

// Decodes blocks of kBlock input bytes one after the other while each
// gives at most 64 bytes (literals, the short runs of dithered pictures) and
// the line has room; returns where it stopped, at the start of a token. A
// block always starts where the one before ends, a run code in its last
// byte taking its value from the next block; so the next block's place never
// waits for this one's codes to be found, and its load runs ahead.
TQ_VBMI [[gnu::always_inline]] inline const std::uint8_t* Blocks(std::uint8_t*& out, const std::uint8_t* stop,
                                                               const std::uint8_t* next, const std::uint8_t* end,
                                                               __m512i iota) {
  // Bit 0 set when the block's first byte is the value of the last block's final code.
  std::uint64_t carried = 0;
  while (stop - out >= kBulkRoom && end - next >= kBulkInput) {
    const __m512i bytes = _mm512_loadu_si512(next);
    const std::uint64_t flagged = _mm512_cmpge_epu8_mask(bytes, Bytes(kRunFlag)) & kInBlock & ~carried;
    const std::uint64_t codes = CodesProper(flagged) & kInBlock;
    if ((codes | carried) == 0) {
      _mm512_storeu_si512(out, bytes);
      out += kBlock;
    } else {
      const std::uint64_t values = (codes << 1 | carried) & kInBlock;
      // Byte i is input byte i - 1: the code before each value. The byte
      // before the block is only read when it is one.
      const __m512i before = _mm512_maskz_loadu_epi8(~std::uint64_t{1} | carried, next - 1);
      const __m512i counts = _mm512_mask_mov_epi8(_mm512_maskz_mov_epi8(~(codes | values) & kInBlock, Bytes(1)),
                                                  values, _mm512_and_si512(before, Bytes(kRunCountMask)));
      const auto total = static_cast<unsigned>(_mm512_reduce_add_epi64(_mm512_sad_epu8(counts, _mm512_setzero_si512())));
      if (total > kWindow) break;
      _mm512_storeu_si512(out, Expand(bytes, counts, total, iota));
      out += total;
    }
    next += kBlock;
    carried = codes >> (kBlock - 1);
  }
  return next - carried;
}

TQ_VBMI Cursor DecodeRleBulk(std::uint8_t* out, const std::uint8_t* stop, const std::uint8_t* next,
                             const std::uint8_t* end) {
  alignas(64) static constexpr std::uint8_t kIota[64] = {
      0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
      22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
      44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};
  const __m512i iota = _mm512_load_si512(kIota);
  for (;;) {
    next = Blocks(out, stop, next, end, iota);
    if (stop - out < kBulkRoom || end - next < kBulkInput) break;
    // A block that gives more: its tokens one after another, window after
    // window while they give much more than a block may.
    for (;;) {
      const std::uint8_t* const from = out;
      next += Walk(out, stop, next, _mm512_cmpge_epu8_mask(_mm512_loadu_si512(next), Bytes(kRunFlag)));
      if (out - from <= 2 * kWindow || stop - out < kBulkRoom || end - next < kBulkInput) break;
    }
  }
  return {out, next};
}
#undef TQ_VBMI
#pragma GCC diagnostic pop
}  // namespace vbmi
#endif
#undef TQ_BY_LEVEL

std::atomic<bool> g_widestVectors{true};

Cursor DecodeRle(std::uint8_t* out, const std::uint8_t* stop, const std::uint8_t* next, const std::uint8_t* end) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (ThisProcessor().vbmi && g_widestVectors.load(std::memory_order_relaxed))
    return vbmi::DecodeRleBulk(out, stop, next, end);
#endif
  return DecodeRleBulk(out, stop, next, end);
}

// Pixel bytes as one stream: an RLE run may end in the next line or plane.
class PixelStream {
 public:
  explicit PixelStream(Input& input) : input_(input) {}

  // Fills `count` decoded RLE bytes; false when the data ends first.
  bool FillRle(std::uint8_t* out, std::size_t count) {
    std::uint8_t* const stop = out + count;
    // What the last line's final token gave past its end.
    const std::size_t carried = std::min(carryEnd_ - carryAt_, count);
    std::memcpy(out, carry_ + carryAt_, carried);
    out += carried;
    carryAt_ += carried;
    const std::uint8_t* next = next_;
    const std::uint8_t* end = end_;
    while (out < stop) {
      if (end - next >= kBulkInput) {
        const auto room = static_cast<std::size_t>(stop - out);
        if (room >= static_cast<std::size_t>(kBulkRoom)) {
          const Cursor cursor = DecodeRle(out, stop, next, end);
          out = cursor.out;
          next = cursor.next;
          continue;
        }
        // The line's last bytes: in bulk into spare room, the overshoot of
        // the final token kept for the next line.
        std::uint8_t spare[2 * kBulkRoom];
        const Cursor cursor = DecodeRle(spare, spare + room + kBulkRoom, next, end);
        next = cursor.next;
        const auto made = static_cast<std::size_t>(cursor.out - spare);
        const std::size_t take = std::min(made, room);
        std::memcpy(out, spare, take);
        out += take;
        Carry(spare + take, made - take);
        if (out == stop) break;
      }
      // One code at a time near the end of a piece of input.
      if (next == end) {
        if (!Refill()) return false;
        next = next_;
        end = end_;
      }
      const std::uint8_t code = *next++;
      if (code < kRunFlag) {
        *out++ = code;
        continue;
      }
      if (next == end) {
        if (!Refill()) return false;
        next = next_;
        end = end_;
      }
      const std::uint8_t value = *next++;
      const std::size_t run = code & kRunCountMask;
      const std::size_t fits = std::min(run, static_cast<std::size_t>(stop - out));
      std::memset(out, value, fits);
      out += fits;
      if (run > fits) {
        std::memset(carry_, value, run - fits);
        Carry(carry_, run - fits);
      }
    }
    next_ = next;
    end_ = end;
    return true;
  }

  // The next `count` bytes as they are. Points into the input when they lie
  // in one piece, else gathers them into `scratch`; nullptr when cut short.
  const std::uint8_t* TakeRaw(std::uint8_t* scratch, std::size_t count) {
    if (static_cast<std::size_t>(end_ - next_) >= count) {
      const std::uint8_t* line = next_;
      next_ += count;
      return line;
    }
    for (std::size_t done = 0; done < count;) {
      if (next_ == end_ && !Refill()) return nullptr;
      const std::size_t take = std::min<std::size_t>(count - done, static_cast<std::size_t>(end_ - next_));
      std::memcpy(scratch + done, next_, take);
      next_ += take;
      done += take;
    }
    return scratch;
  }

 private:
  void Carry(const std::uint8_t* bytes, std::size_t count) {
    std::memmove(carry_, bytes, count);
    carryAt_ = 0;
    carryEnd_ = count;
  }

  // Works on the members so the hot loop's copies of them stay in registers.
  bool Refill() { return input_.Next(next_, end_) && next_ != end_; }

  Input& input_;
  const std::uint8_t* next_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  // Decoded bytes that belong to the next line: at most a token's worth.
  std::uint8_t carry_[kBulkRoom];
  std::size_t carryAt_ = 0, carryEnd_ = 0;
};

// A picture over memory of our own that is not cleared first: every byte of
// it is written by the decoder, and clearing it would touch the whole picture
// once more.
Picture AllocateUncleared(unsigned width, unsigned height, unsigned bpp, unsigned red, unsigned green,
                          unsigned blue) {
  const std::size_t pitch = (static_cast<std::size_t>(width) * bpp + 31) / 32 * 4;
  void* pixels = AllocatePixelMemory(pitch * height);
  if (!pixels) return {};
  FIBITMAP* dib = FreeImage_ConvertFromRawBitsEx(FALSE, static_cast<BYTE*>(pixels), FIT_BITMAP, static_cast<int>(width),
                                                 static_cast<int>(height), static_cast<int>(pitch), bpp, red, green,
                                                 blue, FALSE);
  if (!dib) {
    std::free(pixels);
    return {};
  }
  return Picture(dib, PictureUnloader{pixels});
}

// A picture whose header was read and whose memory, colours and resolution
// are set; its rows are still to be decoded.
struct Decoding {
  const Layout* layout = nullptr;
  Lines lines{};
  unsigned height = 0;
  unsigned encoding = 0;
  Picture picture;
};

// Checks the header and allocates the picture; empty when the file is refused.
Decoding Prepare(const std::uint8_t* header, std::uint64_t size, Input& input) {
  const unsigned encoding = header[kEncodingAt];
  if (header[kManufacturerAt] != kManufacturer) return {};
  if (encoding != kEncodingNone && encoding != kEncodingRle) return {};
  const Layout* layout = FindLayout(header[kBitsPerPixelAt], header[kPlanesAt]);
  if (!layout) return {};

  const unsigned xMin = U16(header + kXMinAt), xMax = U16(header + kXMaxAt);
  const unsigned yMin = U16(header + kYMinAt), yMax = U16(header + kYMaxAt);
  if (xMax < xMin || yMax < yMin) return {};
  const Lines lines{xMax - xMin + 1, U16(header + kBytesPerLineAt)};
  const unsigned height = yMax - yMin + 1;
  if (lines.bytesPerLine < (static_cast<std::uint64_t>(lines.width) * layout->bits + 7) / 8) return {};

  std::uint64_t pixelBytes = size - kHeaderSize;
  std::array<std::uint8_t, kTrailingPaletteSize> tail{};
  bool trailing = false;
  if (layout->colours == Colours::TrailingOrGrey && pixelBytes >= kTrailingPaletteSize) {
    if (!input.ReadTail(tail.data(), tail.size())) return {};
    trailing = tail[0] == kTrailingPaletteMarker;
    if (trailing) pixelBytes -= kTrailingPaletteSize;
  }

  // Refuse what the file cannot hold before allocating for it: a 12 KB file
  // may claim 65535 x 65535.
  const std::size_t lineBytes = static_cast<std::size_t>(lines.bytesPerLine) * layout->planes;
  const std::uint64_t needed = static_cast<std::uint64_t>(lineBytes) * height;
  const std::uint64_t available =
      encoding == kEncodingRle ? (pixelBytes / 2) * std::uint64_t{kLongestRun} + pixelBytes % 2 : pixelBytes;
  if (needed > available) return {};

  unsigned red = 0, green = 0, blue = 0;
  if (layout->colours == Colours::Direct) {
    red = FI_RGBA_RED_MASK;
    green = FI_RGBA_GREEN_MASK;
    blue = FI_RGBA_BLUE_MASK;
  }
  Picture picture = AllocateUncleared(lines.width, height, layout->pictureBpp, red, green, blue);
  if (!picture || !input.Begin(pixelBytes, needed)) return {};
  FIBITMAP* dib = picture.get();
  SetColours(dib, layout->colours, header, trailing ? tail.data() + 1 : nullptr);
  const unsigned hDpi = U16(header + kHDpiAt), vDpi = U16(header + kVDpiAt);
  if (hDpi > 0 && vDpi > 0) {
    FreeImage_SetDotsPerMeterX(dib, static_cast<unsigned>(hDpi / kMetresPerInch + 0.5));
    FreeImage_SetDotsPerMeterY(dib, static_cast<unsigned>(vDpi / kMetresPerInch + 0.5));
  }
  return Decoding{layout, lines, height, encoding, std::move(picture)};
}

// Decodes the rows top-down, each into the picture's row or where `rowAt`
// puts it; false when the data is cut short or rowAt gives no place.
bool DecodeRows(const Decoding& d, Input& input, const PcxFile::RowAt& rowAt) {
  const Layout* layout = d.layout;
  const Lines& lines = d.lines;
  FIBITMAP* dib = d.picture.get();
  const std::size_t lineBytes = static_cast<std::size_t>(lines.bytesPerLine) * layout->planes;
  // Lines that need no reshaping are decoded straight into the picture
  // when the writer's padding fits in the scan line; the padding is cleared
  // after, as the picture's own padding is zero.
  const std::size_t used = UsedBytes(lines, layout->bits);
  const bool inPlace = d.encoding == kEncodingRle && layout->copies && lineBytes <= FreeImage_GetPitch(dib);
  std::unique_ptr<std::uint8_t[]> scratch(new std::uint8_t[lineBytes]);
  PixelStream stream(input);
  // Rows are bottom-up, one pitch apart.
  const std::size_t pitch = FreeImage_GetPitch(dib);
  std::uint8_t* const bottom = FreeImage_GetBits(dib);
  for (unsigned y = 0; y < d.height; ++y) {
    std::uint8_t* row = rowAt ? rowAt(y) : bottom + pitch * (d.height - 1 - y);
    if (!row) return false;
    // Every line writes at least all but the last 3 bytes of its row: the
    // rest is the row's padding, which must be zero.
    std::memset(row + pitch - 4, 0, 4);
    if (inPlace) {
      if (!stream.FillRle(row, lineBytes)) return false;  // cut short: no made-up rows
      std::memset(row + used, 0, lineBytes - used);
    } else {
      const std::uint8_t* line = scratch.get();
      if (d.encoding == kEncodingRle) {
        if (!stream.FillRle(scratch.get(), lineBytes)) return false;
      } else {
        line = stream.TakeRaw(scratch.get(), lineBytes);
        if (!line) return false;
      }
      layout->unpack(line, lines, row);
    }
  }
  return true;
}

}  // namespace

void* AllocatePixelMemory(std::size_t bytes) {
  const std::size_t alignment = bytes >= kHugePageBytes ? kHugePageBytes : 64;
  const std::size_t rounded = (std::max<std::size_t>(bytes, 1) + alignment - 1) / alignment * alignment;
  void* memory = std::aligned_alloc(alignment, rounded);
  if (memory && alignment == kHugePageBytes) madvise(memory, rounded, MADV_HUGEPAGE);
  return memory;
}

void UseWidestVectors(bool use) { g_widestVectors.store(use, std::memory_order_relaxed); }

Picture DecodePcx(const std::uint8_t* data, std::size_t size) {
  if (!data || size < kHeaderSize) return {};
  MemoryInput input(data, size);
  Decoding decoding = Prepare(data, size, input);
  if (!decoding.picture || !DecodeRows(decoding, input, {})) return {};
  return std::move(decoding.picture);
}

struct PcxFile::State {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file{nullptr, std::fclose};
  std::unique_ptr<FileInput> input;
  Decoding decoding;
};

PcxFile::PcxFile() = default;
PcxFile::PcxFile(PcxFile&&) noexcept = default;
PcxFile& PcxFile::operator=(PcxFile&&) noexcept = default;
PcxFile::~PcxFile() = default;

PcxFile PcxFile::Open(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return {};
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size < kHeaderSize || size > static_cast<std::uintmax_t>(LONG_MAX)) return {};
  auto state = std::make_unique<State>();
  state->file.reset(std::fopen(path.c_str(), "rb"));
  if (!state->file) return {};
  // Every read is a piece or more, so the stream's own buffer would only add a copy.
  std::setvbuf(state->file.get(), nullptr, _IONBF, 0);
  std::uint8_t header[kHeaderSize];
  if (std::fread(header, 1, kHeaderSize, state->file.get()) != kHeaderSize) return {};
  state->input = std::make_unique<FileInput>(state->file.get(), size);
  state->decoding = Prepare(header, size, *state->input);
  if (!state->decoding.picture) return {};
  PcxFile opened;
  opened.state_ = std::move(state);
  return opened;
}

FIBITMAP* PcxFile::Picture() const { return state_ ? state_->decoding.picture.get() : nullptr; }

bool PcxFile::ReadAhead() { return state_ && state_->input->ReadAhead(); }

bool PcxFile::DecodeRows(const RowAt& rowAt) {
  if (!state_ || decoded_) return false;
  decoded_ = true;
  return engine::DecodeRows(state_->decoding, *state_->input, rowAt);
}

engine::Picture PcxFile::Take() {
  if (!state_) return {};
  engine::Picture picture = std::move(state_->decoding.picture);
  state_.reset();
  return picture;
}

engine::Picture LoadPcx(const std::string& path) {
  PcxFile file = PcxFile::Open(path);
  if (!file.DecodeRows()) return {};
  return file.Take();
}

}  // namespace tq::engine
