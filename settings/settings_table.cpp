/*
 * Builds the one ordered table of persisted settings that both the configuration file and the
 * Preferences dialog read. For each field of AppSettings, a row holds its group and key, its
 * default text and rule, when it is written, and how the dialog shows it. Each row is made by
 * nesting small helpers that take a row by value and return it with one more property set: the
 * innermost call fixes group, key, field and default, and the outer calls only add to it. The
 * table is a function-local static built on first use, and the public lookups scan it in order and
 * hand out pointers and spans into it. Rows keep spans into the constexpr choice arrays, whose
 * static storage keeps those spans valid for the whole run.
 */
#include "settings/settings_table.h"

#include <type_traits>
#include <vector>

namespace tq::settings {
namespace {

using S = AppSettings;
using R = DefaultRule;
using W = WhenWritten;

// Default for both palette keys, Font Colors and Back Colors, each read trimmed as a
// comma-separated list of six-digit hexadecimal entries. It is a string_view over a literal, so
// the rows holding it never dangle.
constexpr std::string_view kColourList = "000000,FFFFFF,FF0000,FF8000,FFFF00,008000,00FFFF,0000FF,8000FF";

// The choices of the settings stored as a choice. Console words and dialog
// entries of one setting stand side by side, so the two can never disagree.
constexpr Choice kUpdateRanges[] = {{"", 0, "Every day"},      {"", 1, "Every week"},
                                    {"", 2, "Every month"},    {"", 3, "Every 3 months"},
                                    {"", 4, "Every 6 months"}, {"", 5, "Never"}};
// 3 and 4 (48 and 64 pixels) are reachable only through the file.
constexpr Choice kIconSizes[] = {{"", 0, "Small"}, {"", 1, "Medium"}, {"", 2, "Large"}};
// In every list the dialog shows, the labelled entries come first and their values run 0, 1, 2 in
// order, because the dialog takes an entry's position as its stored value. Inserting an entry in
// the middle would change what the numbers already stored in files mean.
constexpr Choice kDdsLoadModes[] = {{"AUTO", 0, "Auto"}, {"BGRA", 1, "BGRA"}, {"RGBA", 2, "RGBA"}};
// Shared by the GIF, ICO and TIFF frame-loading rows, so one edit here changes all three.
constexpr Choice kFrameLoadings[] = {{"ALL", 0, "All Frames"},
                                     {"FIRST", 1, "First Frame"},
                                     {"MIDDLE", 2, "Middle Frame"},
                                     {"LAST", 3, "Last Frame"},
                                     {"RANDOM", 4, "Random Frame"}};
constexpr Choice kRawLoadModes[] = {{"AUTO", 0, "Auto"},      {"8", 1, "RGB8"},       {"16", 2, "RGB16"},
                                    {"24", 3, "RGB24"},       {"48HS", 4, "RGB48HS"}, {"48", 5, "RGB48"}};
// The RAW Tone Mapping row defaults to 2, the Adaptive Logarithmic entry, unlike the other input
// lists, which default to 0.
constexpr Choice kToneMappings[] = {{"NONE", 0, "None"},
                                    {"LINEAR", 1, "Linear"},
                                    {"AL", 2, "Adaptive Logarithmic"},
                                    {"DRR", 3, "DR Reduction"},
                                    {"GD", 4, "Gradient Domain"}};
// Compression numbers mean different encoder options per format.
constexpr Choice kRunLengthCompressions[] = {{"NONE", 0, "None"}, {"RLE", 1, "RLE"}};
constexpr Choice kExrCompressions[] = {
    {"NONE", 0, "None"}, {"ZIP", 1, "ZIP"}, {"PIZ", 2, "PIZ"}, {"PXR24", 3, "PXR24"}, {"B44", 4, "B44"}};
constexpr Choice kPngCompressions[] = {
    {"NONE", 0, "None"}, {"ZLIB1", 1, "ZLIB1"}, {"ZLIB6", 2, "ZLIB6"}, {"ZLIB9", 3, "ZLIB9"}};
// Value 1 means CCITTFAX3 here, ZIP for EXR and ZLIB1 for PNG. BMP and TGA share the two-entry
// run-length list instead.
constexpr Choice kTiffCompressions[] = {{"NONE", 0, "None"},
                                        {"CCITTFAX3", 1, "CCITTFAX3"},
                                        {"CCITTFAX4", 2, "CCITTFAX4"},
                                        {"PACKBITS", 3, "PACKBITS"},
                                        {"DEFLATE", 4, "DEFLATE"},
                                        {"ADOBEDEFLATE", 5, "ADOBEDEFLATE"},
                                        {"LZW", 6, "LZW"},
                                        {"JPEG", 7, "JPEG"},
                                        {"LOGLUV", 8, "LOGLUV"}};
// Used only by BMP Color Table, whose Out row defaults to "0", which is Auto.
constexpr Choice kColorTables[] = {{"AUTO", 0, "Auto"}, {"EXACT", 1, "Exact"}};
// LAB is a console word only; the dialog offers RGB and CMYK.
constexpr Choice kColorModels[] = {{"RGB", 0, "RGB"}, {"CMYK", 1, "CMYK"}, {"LAB", 2}};
constexpr Choice kChromaSubsamplings[] = {
    {"NONE", 0, "None"}, {"LOW", 1, "Low"}, {"MEDIUM", 2, "Medium"}, {"HIGH", 3, "High"}};
constexpr Choice kJpegSaveModes[] = {{"STANDARD", 0, "Baseline Standard"},
                                     {"SIMPLE", 1, "Baseline Simple"},
                                     {"OPTIMIZED", 2, "Baseline Optimized"},
                                     {"PROGRESSIVE", 3, "Progressive"}};
constexpr Choice kRotationTypes[] = {{"SIMPLE", 0, "Simple Rotation"}, {"ADVANCED", 1, "Advanced Rotation"}};
constexpr Choice kSizeUnits[] = {{"PIXELS", 0, "Pixels"}, {"PERCENT", 1, "Percent"}};
constexpr Choice kResizeTypes[] = {{"ALLIMAGES", 0, "All Images"}, {"LARGEIMAGES", 1, "Large Images"}};
constexpr Choice kResizeAlgorithms[] = {{"BOX", 0, "Box"},         {"BILINEAR", 1, "Bilinear"},
                                        {"BSPLINE", 2, "Bspline"}, {"BICUBIC", 3, "Bicubic"},
                                        {"CATMULLROM", 4, "Catmullrom"}, {"LANCZOS", 5, "Lanczos"}};
// Do Frame stores 0 or 1, but the Solid rows are written Always, whatever it holds.
constexpr Choice kFrameKinds[] = {{"NONE", 0, "None"}, {"SOLID", 1, "Frame Solid"}};
constexpr Choice kWatermarkKinds[] = {
    {"NONE", 0, "None"}, {"TEXT", 1, "Watermark Text"}, {"IMAGE", 2, "Watermark Image"}};
constexpr Choice kFontStyles[] = {
    {"REGULAR", 0, "Regular"}, {"BOLD", 1, "Bold"}, {"ITALIC", 2, "Italic"}, {"BOLDITALIC", 3, "Bold Italic"}};
// "STRIKETHROUGHT" is the word users have always typed; it stays.
constexpr Choice kFontEffects[] = {{"NONE", 0, "None"}, {"UNDERLINE", 1, "Underline"}, {"STRIKETHROUGHT", 2, "Strikeout"}};
constexpr Choice kAlignments[] = {{"LEFT", 0, "Align Left"}, {"CENTER", 1, "Align Center"}, {"RIGHT", 2, "Align Right"}};
constexpr Choice kBoundaries[] = {{"IMAGE", 0, "Bound Image"}, {"FRAME", 1, "Bound Frame"}};
// The values 0 to 8 run row by row across a three-by-three grid. Both position rows default to 8,
// Bottom-Right.
constexpr Choice kPositions[] = {{"TOPLEFT", 0, "Top-Left"},         {"TOPCENTER", 1, "Top-Center"},
                                 {"TOPRIGHT", 2, "Top-Right"},       {"MIDDLELEFT", 3, "Middle-Left"},
                                 {"MIDDLECENTER", 4, "Middle-Center"}, {"MIDDLERIGHT", 5, "Middle-Right"},
                                 {"BOTTOMLEFT", 6, "Bottom-Left"},   {"BOTTOMCENTER", 7, "Bottom-Center"},
                                 {"BOTTOMRIGHT", 8, "Bottom-Right"}};
// A single entry, so through the dialog Text Size and Image Size can only hold 0, Fixed.
constexpr Choice kSizeModes[] = {{"FIXED", 0, "Fixed"}};
constexpr Choice kFileTimestamps[] = {{"CURRENT", 0, "Current"}, {"ORIGINAL", 1, "Original"}, {"CUSTOM", 2, "Custom"}};
// Empty words, as in the update and icon-size lists, mean the console has no keyword for the
// entry. The row defaults to 1, Keep Folders. Value 0, Clean On Exit, is the case that makes the
// recent output folders be forgotten at exit.
constexpr Choice kFolderHistories[] = {{"", 0, "Clean On Exit"}, {"", 1, "Keep Folders"}};

// Base of every row. All other members keep SettingRow's initialisers, so a plain Row is written
// Always, is not trimmed and has no dialog label.
SettingRow Row(std::string_view group, std::string_view key, FieldRef field, std::string_view def,
               R rule = R::Fixed) {
  return SettingRow{group, key, field, def, rule};
}
// For text keys whose surrounding spaces are dropped when read. The rule is always Fixed here, so
// a trimmed row that needs another rule is wrapped in WithRule, as the watermark text is.
SettingRow Trimmed(std::string_view group, std::string_view key, FieldRef field, std::string_view def) {
  SettingRow row = Row(group, key, field, def);
  row.trimmed = true;
  return row;
}
SettingRow WithRule(SettingRow row, R rule) {
  row.rule = rule;
  return row;
}
// Sets the flag together with the text, because an empty text cannot mark an override on its own.
// X and Y use this: their default comes from the desktop rules, yet a missing key reads as "100".
SettingRow Missing(SettingRow row, std::string_view missing) {
  row.missingText = missing;
  row.hasMissingText = true;
  return row;
}
// Replaces format as well as when, so calling it without a format clears any earlier one. The
// window rows call it that way; the per-format rows go through In and Out.
SettingRow When(SettingRow row, W when, std::string_view format = {}) {
  row.when = when;
  row.format = format;
  return row;
}
// Input rows of one format: group Input, written only when fmt is among the input extensions. For
// example, the "raw" rows are skipped when raw is not listed.
SettingRow In(std::string_view fmt, std::string_view key, FieldRef field, std::string_view def) {
  return When(Row("Input", key, field, def), W::InputFormat, fmt);
}
// The output counterpart. The "0" default is the first entry of each output list; JPG Quality
// passes "95" instead.
SettingRow Out(std::string_view fmt, std::string_view key, FieldRef field, std::string_view def = "0") {
  return When(Row("Output", key, field, def), W::OutputFormat, fmt);
}

// How the Preferences dialog shows a setting: a row with a label, and the
// entries of a list, the range of a slider or the unit of a number.
SettingRow Shown(SettingRow row, std::string_view label) {
  // label is a text key in the Preferences group, not the text shown. An empty label, as the width
  // and height unit rows pass, means the dialog row has none.
  row.label = label;
  return row;
}
// Stores a span, not a copy, so the array must outlive the table, as the namespace-scope constexpr
// arrays above do.
SettingRow Listed(SettingRow row, std::string_view label, std::span<const Choice> choices) {
  row.choices = choices;
  return Shown(row, label);
}
// The bounds are stored unscaled, and the values run from min/scale to max/scale. Gamma passes 1,
// 999, 100, giving 0.01 to 9.99 in steps of 0.01, with its "1.0" default inside. A min that is not
// below max leaves the row unbounded.
SettingRow Bounded(SettingRow row, std::string_view label, int min, int max, int scale = 1) {
  row.range = Range{min, max, scale};
  return Shown(row, label);
}
// unit is also a text key. No range is set, so WithinRange accepts any value of a measured row.
SettingRow Measured(SettingRow row, std::string_view label, std::string_view unit) {
  row.unit = unit;
  return Shown(row, label);
}
// The bit depths a format offers come from the format catalogue.
SettingRow Depth(std::string_view fmt, std::string_view key, FieldRef field) {
  // Sets no choices, because the depths offered per format come from the format catalogue. The
  // default is Out's "0".
  return Shown(Out(fmt, key, field), "Bits Per Pixel");
}

// A function-local static, so the vector is built once, on the first call; since C++11 that
// initialisation is thread-safe. Every pointer and span handed out below points into it and stays
// valid for the run. Row order is the file's write order, and the lookups return the first match.
const std::vector<SettingRow>& Table() {
  // CFG loads "0" when the key is missing but defaults to "17", so a file without the key gives 0
  // while fresh defaults give 17. Gamma's default is the text "1.0" for a Real field. Keys repeat
  // across groups ("Format" in Input and Output, "Image Rotation" in Transform and Watermark), so
  // only the group/key pair picks one row.
  static const std::vector<SettingRow> rows = {
      Missing(Row("General", "CFG", &S::CFG, "17"), "0"),
      Shown(Row("General", "Language", &S::Language, "en"), "Language"),
      Listed(Row("General", "Update Range", &S::UpdateRange, "2"), "Check for Updates", kUpdateRanges),
      Row("General", "Update Date", &S::UpdateDate, "", R::Now),
      Shown(Row("General", "Save Window Position", &S::SaveWindowPosition, "1"), "Save window position"),

      When(Row("Window", "IsMaximized", &S::IsMaximized, "0"), W::WindowSaved),
      When(Row("Window", "Width", &S::WindowWidth, "510"), W::WindowSaved),
      When(Row("Window", "Height", &S::WindowHeight, "260"), W::WindowSaved),
      When(Missing(Row("Window", "X", &S::X, "", R::DesktopX), "100"), W::WindowSaved),
      When(Missing(Row("Window", "Y", &S::Y, "", R::DesktopY), "100"), W::WindowSaved),

      Shown(Row("Interface", "UI Theme", &S::UITheme, "handdrawn"), "UI Theme"),
      Listed(Row("Interface", "UI Size", &S::UISize, "2"), "UI Size", kIconSizes),

      Shown(Row("Input", "Format", &S::InputFormat, "", R::FirstInputExtension), "Input Format"),
      Listed(In("dds", "DDS Load As", &S::DDSLoadAs, "0"), "Load As", kDdsLoadModes),
      Listed(In("gif", "GIF Frame Loading", &S::GIFFrameLoading, "0"), "Frame Loading", kFrameLoadings),
      Listed(In("ico", "ICO Frame Loading", &S::ICOFrameLoading, "0"), "Frame Loading", kFrameLoadings),
      Listed(In("raw", "RAW Load As", &S::RAWLoadAs, "0"), "Load As", kRawLoadModes),
      Measured(In("raw", "RAW Header Size", &S::RAWHeaderSize, "0"), "Header Size", "Bytes"),
      Measured(In("raw", "RAW Image Width", &S::RAWImageWidth, "0"), "Image Width", "Pixels"),
      Measured(In("raw", "RAW Image Height", &S::RAWImageHeight, "0"), "Image Height", "Pixels"),
      Listed(In("raw", "RAW Tone Mapping", &S::RAWToneMapping, "2"), "Tone Mapping", kToneMappings),
      Listed(In("tiff", "TIFF Frame Loading", &S::TIFFFrameLoading, "0"), "Frame Loading", kFrameLoadings),

      Shown(Row("Output", "Format", &S::OutputFormat, "", R::FirstOutputExtension), "Output Format"),
      Depth("bmp", "BMP BPP", &S::BMPBPP),
      Listed(Out("bmp", "BMP Compression", &S::BMPCompression), "Compression", kRunLengthCompressions),
      Listed(Out("bmp", "BMP Color Table", &S::BMPColorTable), "Color Table", kColorTables),
      Depth("dds", "DDS BPP", &S::DDSBPP),
      Depth("exr", "EXR BPP", &S::EXRBPP),
      Listed(Out("exr", "EXR Compression", &S::EXRCompression), "Compression", kExrCompressions),
      Depth("gif", "GIF BPP", &S::GIFBPP),
      Depth("hdr", "HDR BPP", &S::HDRBPP),
      Depth("ico", "ICO BPP", &S::ICOBPP),
      Depth("j2k", "J2K BPP", &S::J2KBPP),
      Depth("jng", "JNG BPP", &S::JNGBPP),
      Depth("jp2", "JP2 BPP", &S::JP2BPP),
      Depth("jpg", "JPG BPP", &S::JPGBPP),
      Bounded(Out("jpg", "JPG Quality", &S::JPGQuality, "95"), "Image Quality", 1, 100),
      Listed(Out("jpg", "JPG Chroma", &S::JPGChroma), "Chroma Subsampling", kChromaSubsamplings),
      Listed(Out("jpg", "JPG Save As", &S::JPGSaveAs), "Save As", kJpegSaveModes),
      Depth("jxr", "JXR BPP", &S::JXRBPP),
      Depth("pbm", "PBM BPP", &S::PBMBPP),
      Depth("pcx", "PCX BPP", &S::PCXBPP),
      Depth("pfm", "PFM BPP", &S::PFMBPP),
      Depth("pgm", "PGM BPP", &S::PGMBPP),
      Depth("png", "PNG BPP", &S::PNGBPP),
      Listed(Out("png", "PNG Compression", &S::PNGCompression), "Compression", kPngCompressions),
      Shown(Out("png", "PNG Interlaced", &S::PNGInterlaced), "Interlaced"),
      Depth("ppm", "PPM BPP", &S::PPMBPP),
      Depth("psd", "PSD BPP", &S::PSDBPP),
      Depth("tga", "TGA BPP", &S::TGABPP),
      Listed(Out("tga", "TGA Compression", &S::TGACompression), "Compression", kRunLengthCompressions),
      Depth("tiff", "TIFF BPP", &S::TIFFBPP),
      Listed(Out("tiff", "TIFF Compression", &S::TIFFCompression), "Compression", kTiffCompressions),
      Listed(Out("tiff", "TIFF Color Model", &S::TIFFColorModel), "Color Model", kColorModels),
      Depth("wbmp", "WBMP BPP", &S::WBMPBPP),
      Depth("webp", "WEBP BPP", &S::WEBPBPP),
      Depth("xpm", "XPM BPP", &S::XPMBPP),

      Shown(Row("Transform", "Do Image Rotation", &S::DoImageRotation, "0"), "Image Rotation"),
      Listed(Row("Transform", "Image Rotation Type", &S::ImageRotationType, "0"), "Rotation Type", kRotationTypes),
      Bounded(Row("Transform", "Image Rotation", &S::TransformImageRotation, "0"), "Rotation Angle", 0, 360),
      Shown(Trimmed("Transform", "Image Rotation Back Color", &S::ImageRotationBackColor, "000000"),
            "Background Color"),
      Shown(Row("Transform", "Do Image Resize", &S::DoImageResize, "0"), "Image Resize"),
      Shown(Row("Transform", "Image Width", &S::ImageWidth, "0"), "Image Width"),
      Listed(Row("Transform", "Image Width Unit", &S::ImageWidthUnit, "0"), "", kSizeUnits),
      Shown(Row("Transform", "Image Height", &S::ImageHeight, "0"), "Image Height"),
      Listed(Row("Transform", "Image Height Unit", &S::ImageHeightUnit, "0"), "", kSizeUnits),
      Shown(Missing(Row("Transform", "Keep Aspect Ratio", &S::KeepAspectRatio, "", R::KeepAspectRatio), "1"),
            "Keep Aspect Ratio"),
      Listed(Row("Transform", "Image Resize Type", &S::ImageResizeType, "0"), "Resize Type", kResizeTypes),
      Listed(Row("Transform", "Image Resize Algorithm", &S::ImageResizeAlgorithm, "3"), "Resize Algorithm",
             kResizeAlgorithms),
      Shown(Row("Transform", "Do Image Flip Horizontal", &S::DoImageFlipHorizontal, "0"), "Image Flip Horizontal"),
      Shown(Row("Transform", "Do Image Flip Vertical", &S::DoImageFlipVertical, "0"), "Image Flip Vertical"),

      // Derived from the four below when the dialog stores them.
      Row("Adjustment", "Do Image Color Correction", &S::DoImageColorCorrection, "0"),
      Bounded(Row("Adjustment", "Image Brightness", &S::ImageBrightness, "0"), "Image Brightness", -100, 100),
      Bounded(Row("Adjustment", "Image Contrast", &S::ImageContrast, "0"), "Image Contrast", -100, 100),
      Bounded(Row("Adjustment", "Image Gamma", &S::ImageGamma, "1.0"), "Image Gamma", 1, 999, 100),
      Shown(Row("Adjustment", "Image Invert", &S::ImageInvert, "0"), "Image Invert"),
      Shown(Row("Adjustment", "Do Image Greyscale", &S::DoImageGreyscale, "0"), "Image Greyscale"),
      Shown(Row("Adjustment", "Do Image Threshold", &S::DoImageThreshold, "0"), "Image Threshold"),
      Bounded(Row("Adjustment", "Image Threshold", &S::ImageThreshold, "0"), "Threshold Level", 0, 255),

      Listed(Row("Frame", "Do Frame", &S::DoFrame, "0"), "Frame Type", kFrameKinds),
      Measured(Row("Frame", "Solid Left", &S::SolidLeft, "0"), "Left", "Pixels"),
      Measured(Row("Frame", "Solid Right", &S::SolidRight, "0"), "Right", "Pixels"),
      Measured(Row("Frame", "Solid Top", &S::SolidTop, "0"), "Top", "Pixels"),
      Measured(Row("Frame", "Solid Bottom", &S::SolidBottom, "0"), "Bottom", "Pixels"),
      Shown(Trimmed("Frame", "Solid Left Color", &S::SolidLeftColor, "000000"), "Left Color"),
      Shown(Trimmed("Frame", "Solid Right Color", &S::SolidRightColor, "000000"), "Right Color"),
      Shown(Trimmed("Frame", "Solid Top Color", &S::SolidTopColor, "000000"), "Top Color"),
      Shown(Trimmed("Frame", "Solid Bottom Color", &S::SolidBottomColor, "000000"), "Bottom Color"),
      Bounded(Row("Frame", "Solid Opacity", &S::SolidOpacity, "255"), "Opacity", 1, 255),

      Listed(Row("Watermark", "Do Watermark", &S::DoWatermark, "0"), "Watermark Type", kWatermarkKinds),
      Shown(WithRule(Trimmed("Watermark", "Text", &S::WatermarkText, ""), R::CompanyNotice), "Text"),
      Trimmed("Watermark", "Fonts", &S::WatermarkFonts, "Arial,Tahoma,Verdana"),
      Shown(Trimmed("Watermark", "Font", &S::WatermarkFont, "Arial"), "Font"),
      Measured(Row("Watermark", "Font Size", &S::FontSize, "14"), "Font Size", "Points"),
      Measured(Row("Watermark", "Font Leading", &S::FontLeading, "0"), "Font Leading", "Pixels"),
      Trimmed("Watermark", "Font Colors", &S::FontColors, kColourList),
      Shown(Trimmed("Watermark", "Font Color", &S::FontColor, "FFFFFF"), "Font Color"),
      Listed(Row("Watermark", "Font Style", &S::FontStyle, "0"), "Font Style", kFontStyles),
      Listed(Row("Watermark", "Font Effect", &S::FontEffect, "0"), "Font Effect", kFontEffects),
      Shown(Row("Watermark", "Text Antialiasing", &S::TextAntialiasing, "0"), "Antialiasing"),
      Listed(Row("Watermark", "Text Alignment", &S::TextAlignment, "0"), "Text Alignment", kAlignments),
      Measured(Row("Watermark", "Text Padding", &S::TextPadding, "0"), "Text Padding", "Pixels"),
      Bounded(Row("Watermark", "Text Opacity", &S::TextOpacity, "255"), "Text Opacity", 1, 255),
      Trimmed("Watermark", "Back Colors", &S::BackColors, kColourList),
      Shown(Trimmed("Watermark", "Back Color", &S::BackColor, "000000"), "Background Color"),
      Bounded(Row("Watermark", "Back Opacity", &S::BackOpacity, "1"), "Background Opacity", 1, 255),
      Listed(Row("Watermark", "Text Boundary", &S::TextBoundary, "0"), "Boundary", kBoundaries),
      Listed(Row("Watermark", "Text Position", &S::TextPosition, "8"), "Position", kPositions),
      Measured(Row("Watermark", "Text X Offset", &S::TextXOffset, "10"), "X-Offset", "Pixels"),
      Measured(Row("Watermark", "Text Y Offset", &S::TextYOffset, "10"), "Y-Offset", "Pixels"),
      Bounded(Row("Watermark", "Text Rotation", &S::TextRotation, "0"), "Rotation Angle", 0, 360),
      Listed(Row("Watermark", "Text Size", &S::TextSize, "0"), "Size", kSizeModes),
      Bounded(Row("Watermark", "Text Scale", &S::TextScale, "10"), "Scale", 1, 200),
      Shown(Trimmed("Watermark", "Image", &S::WatermarkImage, ""), "Image"),
      Shown(Row("Watermark", "Image Greyscale", &S::ImageGreyscale, "0"), "Image Greyscale"),
      Bounded(Row("Watermark", "Image Opacity", &S::ImageOpacity, "255"), "Opacity", 1, 255),
      Listed(Row("Watermark", "Image Boundary", &S::ImageBoundary, "0"), "Boundary", kBoundaries),
      Listed(Row("Watermark", "Image Position", &S::ImagePosition, "8"), "Position", kPositions),
      Measured(Row("Watermark", "Image X Offset", &S::ImageXOffset, "10"), "X-Offset", "Pixels"),
      Measured(Row("Watermark", "Image Y Offset", &S::ImageYOffset, "10"), "Y-Offset", "Pixels"),
      Bounded(Row("Watermark", "Image Rotation", &S::WatermarkImageRotation, "0"), "Rotation Angle", 0, 360),
      Listed(Row("Watermark", "Image Size", &S::ImageSize, "0"), "Size", kSizeModes),
      Bounded(Row("Watermark", "Image Scale", &S::ImageScale, "10"), "Scale", 1, 200),

      Shown(Trimmed("Advanced", "Filename Mask", &S::FilenameMask, "%filename%.%ext%"), "Filename Mask"),
      Listed(Row("Advanced", "File Timestamp", &S::FileTimestamp, "0"), "File Timestamp", kFileTimestamps),
      Shown(Row("Advanced", "Custom Timestamp", &S::CustomTimestamp, "", R::Now), "Custom Timestamp"),
      Listed(Row("Advanced", "Out Folders History", &S::OutFoldersHistory, "1"), "Out Folders History",
             kFolderHistories),
      Bounded(Row("Advanced", "Out Folders Number", &S::OutFoldersNumber, "5"), "Out Folders Number", 1, 50),
      Shown(Row("Advanced", "Keep Subfolders", &S::KeepSubfolders, "1"), "Keep Subfolders"),

      Row("File", "Recent Out Folders", &S::RecentOutFolders, ""),
      Row("File", "Recent Files", &S::RecentFiles, ""),

      Row("Privacy", "Clean Recent Files", &S::CleanRecentFiles, "0"),
  };
  // Returned by const reference, so every caller views the one static vector rather than a copy.
  return rows;
}

}  // namespace

// The span views the static vector without copying it, so it stays valid for the whole run.
std::span<const SettingRow> SettingsTable() { return Table(); }

// A linear scan in table order with an exact, case-sensitive comparison of both parts; the first
// matching row wins. "Format" alone would match two rows, so the group is required.
const SettingRow* FindSetting(std::string_view group, std::string_view key) {
  for (const SettingRow& row : Table())
    if (row.group == group && row.key == key) return &row;
  return nullptr;
}

// Variants compare equal only when they hold the same alternative and the same member pointer. A
// field without a row, such as ConfigPath, yields nullptr.
const SettingRow* FindSetting(const FieldRef& field) {
  for (const SettingRow& row : Table())
    if (row.field == field) return &row;
  return nullptr;
}

// Empty both for a field without a row and for a row that is not a list, so callers cannot tell
// those two cases apart here.
std::span<const Choice> ChoicesOf(const FieldRef& field) {
  const SettingRow* row = FindSetting(field);
  return row ? row->choices : std::span<const Choice>{};
}

// Range{} is 0..0, which bounded() reports as unbounded. So does the range of any row not built
// through Bounded.
Range RangeOf(const FieldRef& field) {
  const SettingRow* row = FindSetting(field);
  return row ? row->range : Range{};
}

bool WithinRange(const FieldRef& field, const AppSettings& s) {
  Range range = RangeOf(field);
  // A field without a range, such as a text key or a measured number, is accepted whatever its
  // value.
  if (!range.bounded()) return true;
  // member is the active alternative's member pointer. T strips reference and const from
  // s.*member, so the branches test the field's own type.
  return std::visit(
      [&](auto member) {
        using T = std::remove_cv_t<std::remove_reference_t<decltype(s.*member)>>;
        // Real fields have their bounds divided by scale, and the stored value is compared as
        // held. For gamma the bounds are 1/100 to 999/100, so 0.005 fails and 1.0 passes.
        if constexpr (std::is_same_v<T, Real>) {
          // In single precision, as the value is held: 1/100 is exactly 0.01f.
          Real scale = static_cast<Real>(range.scale);
          return s.*member >= static_cast<Real>(range.min) / scale && s.*member <= static_cast<Real>(range.max) / scale;
        } else if constexpr (std::is_integral_v<T>) {
          // Integer fields have the value multiplied by scale after widening it to long long, so
          // the comparison needs no division. With scale 1, a Text Opacity of 0 fails against
          // 1..255, while an Image Threshold of 255 passes.
          long long value = static_cast<long long>(s.*member) * range.scale;
          return value >= range.min && value <= range.max;
        } else {
          // Text fields carry no numeric range, so a bounded row over a string is always accepted.
          return true;
        }
      },
      field);
}

}  // namespace tq::settings
