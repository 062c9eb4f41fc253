/*
 * Checks the keyword lookup in both directions. KeywordValue turns a table index and a word into a
 * value, KeywordText turns a value back into its lower-case word, and KeywordWords exposes a
 * table's entries. The parameterised cases pin single lookups, including unknown words and
 * out-of-range table indices, which give 0 or empty text. The loop tests then check that the two
 * directions agree in every readable table, that tables share storage with the settings' choice
 * lists, and that the compression table keeps its order.
 */
#include "cli/keywords.h"

#include <gtest/gtest.h>

#include "platform/text_util.h"

namespace tq::cli {
namespace {

struct ValueCase {
  int table;
  const char* text;
  int value;
};

// gtest finds this overload by argument lookup, so a failing case is named "table:word" instead of
// as raw struct bytes.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.table << ":" << c.text; }

class KeywordValueTest : public ::testing::TestWithParam<ValueCase> {};

// Matching ignores case but needs the whole word: "lanczos" reads 5 while "LANCZOS3" reads 0. Only
// the spelling stored in the table counts, so "StrikeThrought" reads 2 and "strikethrough" reads
// 0. Several words can share a value, as "rle", "ZIP" and "zlib1" all read 1. Empty text and table
// indices -1 or kKeywordTableCount read 0.
TEST_P(KeywordValueTest, ReadsTheFirstMatchingWordWhateverItsCase) {
  const ValueCase& c = GetParam();
  EXPECT_EQ(KeywordValue(c.table, c.text), c.value) << "table " << c.table << " word " << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Words, KeywordValueTest,
    ::testing::Values(ValueCase{kResizeAlgorithm, "lanczos", 5}, ValueCase{kResizeAlgorithm, "BiCubic", 3},
                      ValueCase{kResizeAlgorithm, "LANCZOS3", 0}, ValueCase{kResizeAlgorithm, "", 0},
                      ValueCase{kCompression, "rle", 1}, ValueCase{kCompression, "zlib1", 1},
                      ValueCase{kCompression, "ZIP", 1}, ValueCase{kCompression, "lzw", 6},
                      ValueCase{kCompression, "adobedeflate", 5}, ValueCase{kCompression, "logluv", 8},
                      ValueCase{kColorModel, "lab", 2}, ValueCase{kColorModel, "cmyk", 1},
                      ValueCase{kFontEffect, "strikethrough", 0}, ValueCase{kFontEffect, "StrikeThrought", 2},
                      ValueCase{kFontStyle, "bolditalic", 3}, ValueCase{kSizeMode, "scaled", 0},
                      ValueCase{kSizeMode, "FIXED", 0}, ValueCase{kRawLoadMode, "48hs", 4},
                      ValueCase{kRawLoadMode, "48", 5}, ValueCase{kRawLoadMode, "16", 2},
                      ValueCase{kPosition, "bottomright", 8}, ValueCase{kPosition, "middlecenter", 4},
                      ValueCase{kFileTimestamp, "custom", 2}, ValueCase{kDdsLoadMode, "rgba", 2},
                      ValueCase{kFrameLoading, "random", 4}, ValueCase{kToneMapping, "gd", 4},
                      ValueCase{kChromaSubsampling, "high", 3}, ValueCase{kJpegSaveMode, "progressive", 3},
                      ValueCase{kRotationType, "advanced", 1}, ValueCase{kSizeUnit, "percent", 1},
                      ValueCase{kResizeType, "largeimages", 1}, ValueCase{kTextAlignment, "right", 2},
                      ValueCase{kBoundary, "frame", 1}, ValueCase{kColorTable, "exact", 1},
                      // Frame and watermark kinds are words for debug lines only.
                      ValueCase{kFrameKind, "SOLID", 0}, ValueCase{kWatermarkKind, "IMAGE", 0},
                      ValueCase{kKeywordTableCount, "AUTO", 0}, ValueCase{-1, "AUTO", 0},
                      // Trimming is the switch's business, not the lookup's.
                      ValueCase{kDdsLoadMode, " RGBA", 0}));

struct TextCase {
  int table;
  int value;
  const char* text;
};

// Names a failing case "table:value" in gtest output.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.table << ":" << c.value; }

class KeywordTextTest : public ::testing::TestWithParam<TextCase> {};

// A value with several words gives the first one stored: compression 2 is "piz" although ZLIB6 and
// CCITTFAX4 also carry 2. A value no word carries, such as compression 9 or size mode 1, gives
// empty text, and so does any value under an out-of-range table.
TEST_P(KeywordTextTest, GivesTheFirstWordOfTheValueInLowerCase) {
  const TextCase& c = GetParam();
  EXPECT_EQ(KeywordText(c.table, c.value), c.text) << "table " << c.table << " value " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Values, KeywordTextTest,
    ::testing::Values(TextCase{kCompression, 0, "none"}, TextCase{kCompression, 1, "rle"},
                      TextCase{kCompression, 2, "piz"}, TextCase{kCompression, 3, "pxr24"},
                      TextCase{kCompression, 4, "b44"}, TextCase{kCompression, 5, "adobedeflate"},
                      TextCase{kCompression, 6, "lzw"}, TextCase{kCompression, 7, "jpeg"},
                      TextCase{kCompression, 8, "logluv"}, TextCase{kCompression, 9, ""},
                      TextCase{kSizeMode, 0, "fixed"}, TextCase{kSizeMode, 1, ""},
                      TextCase{kFrameKind, 1, "solid"}, TextCase{kWatermarkKind, 2, "image"},
                      TextCase{kWatermarkKind, 0, "none"}, TextCase{kPosition, 8, "bottomright"},
                      TextCase{kResizeAlgorithm, 3, "bicubic"}, TextCase{kFontEffect, 2, "strikethrought"},
                      TextCase{kSizeUnit, 0, "pixels"}, TextCase{kFileTimestamp, 1, "original"},
                      TextCase{kRawLoadMode, 4, "48hs"}, TextCase{kPosition, -1, ""},
                      TextCase{kKeywordTableCount, 0, ""}, TextCase{-1, 0, ""}));

// Every word a switch can read selects the value of its first occurrence, and
// the text of a value reads back to the same value.
TEST(KeywordTables, WordsAndTextsAgreeInEveryReadableTable) {
  for (int table = 0; table < kKeywordTableCount; ++table) {
    // These two tables are left out because the round trip does not hold for them: in the cases
    // above "SOLID" reads 0 even though value 1 has the text "solid".
    if (table == kFrameKind || table == kWatermarkKind) continue;
    auto words = KeywordWords(table);
    ASSERT_FALSE(words.empty()) << table;
    for (size_t i = 0; i < words.size(); ++i) {
      int first = words[i].value;
      for (size_t j = 0; j < i; ++j)
        if (words[j].word == words[i].word) first = words[j].value;
      // The word is lowered before the lookup, so this also proves the lookup ignores case.
      EXPECT_EQ(KeywordValue(table, platform::LowerAscii(words[i].word)), first) << words[i].word;
      // Text is taken for every entry's value, later duplicates included. The text holds the first
      // word carrying that value, so it must still read back to the same value. For example,
      // compression 1 gives "rle", which reads 1.
      std::string text = KeywordText(table, words[i].value);
      EXPECT_EQ(KeywordValue(table, text), words[i].value) << table << " " << text;
      EXPECT_EQ(platform::UpperAscii(words[i].word), words[i].word);
    }
  }
}

// The console reads the words declared beside each setting; a table is that
// setting's choices, and every one has a word.
TEST(KeywordTables, AreTheChoicesOfTheSettingsTheyRead) {
  using S = settings::AppSettings;
  // Ties a keyword table index to the settings field whose choices it should be.
  struct Pair {
    int table;
    settings::FieldRef field;
  };
  const Pair pairs[] = {{kDdsLoadMode, &S::DDSLoadAs},       {kRawLoadMode, &S::RAWLoadAs},
                        {kFrameLoading, &S::TIFFFrameLoading}, {kToneMapping, &S::RAWToneMapping},
                        {kColorModel, &S::TIFFColorModel},   {kSizeUnit, &S::ImageHeightUnit},
                        {kFrameKind, &S::DoFrame},           {kBoundary, &S::ImageBoundary},
                        {kPosition, &S::ImagePosition},      {kSizeMode, &S::ImageSize},
                        {kFileTimestamp, &S::FileTimestamp}};
  // The data() pointers are compared, so each table must be the very same storage as the setting's
  // choice list. Equal copies would fail.
  for (const Pair& p : pairs) EXPECT_EQ(KeywordWords(p.table).data(), settings::ChoicesOf(p.field).data()) << p.table;
  // This check covers every table, frame and watermark kinds included, unlike the round-trip test.
  for (int table = 0; table < kKeywordTableCount; ++table)
    for (const Keyword& k : KeywordWords(table)) EXPECT_FALSE(k.word.empty()) << table << " " << k.value;
}

// The shared compression table gathers the five formats' words in the order
// users have always relied on for first matches.
TEST(KeywordTables, CompressionWordsKeepTheirOrder) {
  std::string words;
  // Each entry becomes "WORD=value " with a trailing space, so the expected string ends in a space
  // too.
  for (const Keyword& k : KeywordWords(kCompression)) words += std::string(k.word) + "=" + std::to_string(k.value) + " ";
  EXPECT_EQ(words,
            "NONE=0 RLE=1 ZIP=1 PIZ=2 PXR24=3 B44=4 ZLIB1=1 ZLIB6=2 ZLIB9=3 CCITTFAX3=1 CCITTFAX4=2 "
            "PACKBITS=3 DEFLATE=4 ADOBEDEFLATE=5 LZW=6 JPEG=7 LOGLUV=8 ");
}

}  // namespace
}  // namespace tq::cli
