#include "cli/keywords.h"

#include <algorithm>
#include <array>
#include <vector>

#include "cli/switches.h"

#include "platform/text_util.h"

namespace tq::cli {
namespace {

using S = settings::AppSettings;

struct TableEntry {
  settings::FieldRef setting;  // the table is this setting's choices
  bool readBySwitch;
};

// Table 4 is not one setting's: see CompressionWords.
constexpr std::array<TableEntry, kKeywordTableCount> kTables = {{
    {&S::DDSLoadAs, true},      {&S::RAWLoadAs, true},         {&S::GIFFrameLoading, true},
    {&S::RAWToneMapping, true}, {&S::BMPCompression, true},    {&S::BMPColorTable, true},
    {&S::TIFFColorModel, true}, {&S::JPGChroma, true},         {&S::JPGSaveAs, true},
    {&S::ImageRotationType, true}, {&S::ImageWidthUnit, true}, {&S::ImageResizeType, true},
    {&S::ImageResizeAlgorithm, true}, {&S::DoFrame, false},    {&S::DoWatermark, false},
    {&S::FontStyle, true},      {&S::FontEffect, true},        {&S::TextAlignment, true},
    {&S::TextBoundary, true},   {&S::TextPosition, true},      {&S::TextSize, true},
    {&S::FileTimestamp, true},
}};

// The five compression switches share one table: every word any of their
// settings knows, in switch order, each word once. A word keeps the number
// of its first setting, whatever format the switch is for.
std::span<const Keyword> CompressionWords() {
  static const std::vector<Keyword> words = [] {
    std::vector<Keyword> all;
    for (const SwitchRow& row : SwitchTable()) {
      if (row.table != kCompression) continue;
      for (const Keyword& k : settings::ChoicesOf(row.field)) {
        bool known = std::any_of(all.begin(), all.end(), [&](const Keyword& w) { return w.word == k.word; });
        if (!known) all.push_back(k);
      }
    }
    return all;
  }();
  return words;
}

}  // namespace

std::span<const Keyword> KeywordWords(int table) {
  if (table < 0 || table >= kKeywordTableCount) return {};
  if (table == kCompression) return CompressionWords();
  return settings::ChoicesOf(kTables[static_cast<size_t>(table)].setting);
}

int KeywordValue(int table, std::string_view text) {
  if (table < 0 || table >= kKeywordTableCount || !kTables[static_cast<size_t>(table)].readBySwitch) return 0;
  std::string upper = platform::UpperAscii(text);
  for (const Keyword& k : KeywordWords(table))
    if (k.word == upper) return k.value;
  return 0;
}

std::string KeywordText(int table, int value) {
  for (const Keyword& k : KeywordWords(table))
    if (k.value == value) return platform::LowerAscii(k.word);
  return {};
}

}  // namespace tq::cli
