// PCX bytes through the reader and then the whole pipeline, with a few
// setting combinations picked by the first byte.
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "engine/bmp_writer.h"
#include "engine/conversion_context.h"
#include "engine/formats.h"
#include "engine/pcx_reader.h"
#include "engine/pipeline.h"
#include "settings/defaults.h"

namespace {

using namespace tq;

void Configure(std::uint8_t pick) {
  settings::AppSettings& s = settings::g_settings;
  settings::SetDefaultSettings(1, s);
  engine::g_context.OutputBitDepth = 0;
  engine::g_context.AutoBitDepth = 1;
  switch (pick % 6) {
    case 0: break;
    case 1:
      s.DoImageRotation = 1;
      s.TransformImageRotation = 90 + pick % 3;
      s.DoImageResize = 1;
      s.ImageWidth = 50;
      s.ImageHeight = 50;
      s.ImageWidthUnit = s.ImageHeightUnit = 1;
      s.KeepAspectRatio = 1;
      break;
    case 2:
      s.DoImageColorCorrection = 1;
      s.ImageGamma = 1.7f;
      s.ImageInvert = 1;
      s.DoImageGreyscale = 1;
      s.DoImageThreshold = 1;
      s.ImageThreshold = 128;
      break;
    case 3:
      s.DoFrame = 1;
      s.SolidLeft = s.SolidTop = 3;
      s.SolidRight = s.SolidBottom = 2;
      s.SolidOpacity = 128;
      break;
    case 4:
      engine::g_context.AutoBitDepth = 0;
      engine::g_context.OutputBitDepth = 8;
      s.BMPColorTable = 1;
      s.BMPCompression = 1;
      break;
    case 5:
      engine::g_context.AutoBitDepth = 0;
      engine::g_context.OutputBitDepth = (pick & 8) ? 1 : 16;
      s.DoImageFlipHorizontal = s.DoImageFlipVertical = 1;
      break;
  }
  engine::g_context.OutputSaveFlags = engine::EncoderFlags("bmp", s);
}

// Pixels, padding and palette alike.
bool SameBytes(FIBITMAP* a, FIBITMAP* b) {
  const unsigned pitch = FreeImage_GetPitch(a), height = FreeImage_GetHeight(a);
  if (pitch != FreeImage_GetPitch(b) || height != FreeImage_GetHeight(b) ||
      FreeImage_GetColorsUsed(a) != FreeImage_GetColorsUsed(b))
    return false;
  const bool palettes = FreeImage_GetColorsUsed(a) == 0 ||
                        std::memcmp(FreeImage_GetPalette(a), FreeImage_GetPalette(b),
                                    FreeImage_GetColorsUsed(a) * sizeof(RGBQUAD)) == 0;
  return palettes && std::memcmp(FreeImage_GetBits(a), FreeImage_GetBits(b), std::size_t{pitch} * height) == 0;
}

std::string FileBytes(const std::string& path) {
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char piece[65536];
    for (std::size_t n; (n = std::fread(piece, 1, sizeof piece, f)) > 0;) bytes.append(piece, n);
    std::fclose(f);
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The reader alone, on the bytes as they are, with and without the widest
  // vectors: the two must agree to the byte.
  engine::UseWidestVectors(false);
  engine::Picture plain = engine::DecodePcx(data + 1, size - 1);
  engine::UseWidestVectors(true);
  engine::Picture direct = engine::DecodePcx(data + 1, size - 1);
  if (static_cast<bool>(plain) != static_cast<bool>(direct) || (direct && !SameBytes(plain.get(), direct.get())))
    std::abort();
  if (!direct) return 0;  // refused files have nothing more to show
  plain.reset();

  static const std::string dir = [] {
    char pattern[] = "/tmp/tq-fuzz-pcx-XXXXXX";
    return std::string(mkdtemp(pattern)) + "/";
  }();
  engine::ResetConversionState();
  engine::g_context.InputPath = dir + "in.pcx";
  engine::g_context.OutputFolder = dir;
  engine::g_context.OutputExtension = "bmp";
  engine::g_context.OutputFormatId = 0;
  FILE* f = std::fopen(engine::g_context.InputPath.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  // Read from the file in pieces, some read ahead by another thread (all
  // it can before decoding, or alongside): the same picture.
  {
    engine::PcxFile file = engine::PcxFile::Open(engine::g_context.InputPath);
    if (!file) std::abort();
    std::atomic<bool> done{false};
    std::thread reader;
    if (data[0] & 0x40) {
      reader = std::thread([&] {
        while (!done.load()) file.ReadAhead();
      });
    } else {
      while (file.ReadAhead()) {
      }
    }
    const bool decoded = file.DecodeRows();
    done = true;
    if (reader.joinable()) reader.join();
    if (!decoded) std::abort();
    const engine::Picture read = file.Take();
    if (!SameBytes(read.get(), direct.get())) std::abort();
  }
  Configure(data[0]);
  const std::int8_t converted = engine::ConvertFile();
  // With every setting at its default, big pictures are written while they
  // are decoded: the file must be the one the whole picture gives.
  const bool asDecoded = engine::g_context.OutputBitDepth == static_cast<int>(FreeImage_GetBPP(direct.get()));
  if (data[0] % 6 == 0 && converted == 1 && asDecoded && engine::SavesPlainBmp(direct.get())) {
    if (engine::SavePicture(direct.get(), dir + "whole.bmp") != 1 ||
        FileBytes(dir + "in.bmp") != FileBytes(dir + "whole.bmp"))
      std::abort();
    std::remove((dir + "whole.bmp").c_str());
  }
  std::remove((dir + "in.bmp").c_str());
  return 0;
}
