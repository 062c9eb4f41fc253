#include "engine/pipeline.h"

#include "engine/bit_depth.h"
#include "engine/bmp_writer.h"
#include "engine/conversion_context.h"
#include "engine/formats.h"
#include "engine/drawing.h"
#include "engine/naming.h"
#include "engine/pcx_reader.h"
#include "engine/transforms.h"
#include "engine/worker.h"
#include "platform/system.h"
#include "settings/app_settings.h"

namespace tq::engine {
namespace {

// A mask must never destroy the picture it converts.
bool NamesTheInput(const std::string& output, const std::string& input) {
  return output == input || platform::SameFile(output, input);
}

// Whether every step below leaves the picture as decoded and it is saved as
// it is: then nothing needs the whole picture before the file is written.
// Each step that can change the picture is named here by its switch.
bool KeepsThePicture(const settings::AppSettings& s, FIBITMAP* picture) {
  const bool stepsOff = !s.DoImageRotation && !s.DoImageResize && s.DoImageFlipHorizontal != 1 &&
                        s.DoImageFlipVertical != 1 && !s.DoImageColorCorrection && !s.DoImageGreyscale &&
                        !s.DoImageThreshold && s.DoFrame == 0 && s.DoWatermark == 0;
  return stepsOff && static_cast<int>(FreeImage_GetBPP(picture)) == g_context.OutputBitDepth && SavesPlainBmp(picture);
}

// Names the output file; false when the mask names none or names the input.
bool SettleOutputPath(ConversionContext& c) {
  c.OutputPath = OutputFilePath();
  return !c.OutputPath.empty() && !NamesTheInput(c.OutputPath, c.InputPath);
}

}  // namespace

std::int8_t ConvertFile() {
  ConversionContext& c = g_context;
  const settings::AppSettings& s = RunSettings();

  PcxFile pcx = PcxFile::Open(c.InputPath);
  FIBITMAP* opened = pcx.Picture();
  c.SourceBitDepth = opened ? static_cast<int>(FreeImage_GetBPP(opened)) : 0;
  if (opened && c.AutoBitDepth == 1) c.OutputBitDepth = ChooseBitDepth(c.OutputExtension, c.SourceBitDepth);
  if (opened && KeepsThePicture(s, opened)) {
    // Nothing to do between reading and writing: the file is written while
    // the picture is decoded.
    c.ResultWidth = static_cast<int>(FreeImage_GetWidth(opened));
    c.ResultHeight = static_cast<int>(FreeImage_GetHeight(opened));
    PassPauseGate();
    if (!SettleOutputPath(c)) return 0;
    return SaveWhileDecoding(pcx, c.OutputPath);
  }
  Picture picture = pcx.DecodeRows() ? pcx.Take() : Picture();
  int width = picture ? static_cast<int>(FreeImage_GetWidth(picture.get())) : 0;
  int height = picture ? static_cast<int>(FreeImage_GetHeight(picture.get())) : 0;
  if (width == 0 || height == 0) return 0;

  picture = ApplyRotation(std::move(picture));
  PassPauseGate();
  if (picture) {
    width = static_cast<int>(FreeImage_GetWidth(picture.get()));
    height = static_cast<int>(FreeImage_GetHeight(picture.get()));
  }
  picture = ApplyResize(std::move(picture), width, height);
  PassPauseGate();

  // Size for names and the watermark text is settled here.
  c.ResultWidth = picture ? static_cast<int>(FreeImage_GetWidth(picture.get())) : 0;
  c.ResultHeight = picture ? static_cast<int>(FreeImage_GetHeight(picture.get())) : 0;

  ApplyFlips(picture.get());
  picture = ApplyColorCorrection(std::move(picture));
  picture = ApplyGreyscale(std::move(picture));
  picture = ApplyThreshold(std::move(picture));
  PassPauseGate();
  if (s.DoFrame != 0 || s.DoWatermark != 0) {
    // Without its drawing module the program cannot draw what was asked.
    const DrawingApi* drawing = Drawing();
    if (!drawing) return 0;
    if (s.DoFrame != 0) picture = drawing->applyFrame(std::move(picture), c.ResultWidth, c.ResultHeight);
    if (s.DoWatermark != 0) picture = drawing->applyWatermark(std::move(picture), c.ResultWidth, c.ResultHeight);
  }
  PassPauseGate();
  picture = ConvertBitDepth(std::move(picture));

  if (!SettleOutputPath(c) || !picture) return 0;
  if (SavesExactPalette()) return SaveExactPaletteBmp(picture.get(), c.OutputPath);
  return SavePicture(picture.get(), c.OutputPath);
}

}  // namespace tq::engine
