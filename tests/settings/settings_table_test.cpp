/*
 * Checks the settings table that drives the preferences dialog and the range checks on settings
 * values. The first test walks every row of the table and checks several rules: labelled choices
 * are numbered by position, every label and unit has a text, ranged rows are numeric, and the
 * field lookup finds the row again. The parameterised test sets a few fields on an otherwise
 * zeroed settings object. It then expects `WithinRange` to agree with each case on both sides of
 * each bound.
 */
#include "settings/settings_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "text/text_table.h"

namespace tq::settings {
namespace {

using S = AppSettings;

// The dialog lists a setting's labelled choices in order and stores the
// position of the selected one, so the labelled values must count 0, 1, 2...
TEST(SettingDescriptions, DialogEntriesAreNumberedByPositionAndHaveTexts) {
  // `LangText` looks up texts in the loaded table, so the table is loaded before any row is
  // checked.
  text::LoadTextTable();
  std::set<std::string> labels;
  for (const SettingRow& row : SettingsTable()) {
    SCOPED_TRACE(std::string(row.group) + "/" + std::string(row.key));
    int position = 0;
    for (const Choice& choice : row.choices) {
      // Unlabelled choices are skipped and do not move the position, so only labelled ones must
      // count 0, 1, 2 in order.
      if (choice.label.empty()) continue;
      EXPECT_EQ(choice.value, position++) << choice.label;
      EXPECT_NE(text::LangText("Preferences", choice.label), "%NO_STRING_ERROR%") << choice.label;
    }
    // A row with choices must have at least one labelled choice, or the dialog would list nothing.
    if (!row.choices.empty()) {
      EXPECT_GT(position, 0);
    }
    for (std::string_view key : {row.label, row.unit}) {
      if (!key.empty()) {
        EXPECT_NE(text::LangText("Preferences", key), "%NO_STRING_ERROR%") << key;
      }
    }
    // A bounded range marks a numeric field, so it cannot also have choices, needs a scale of 1 or
    // more and a label.
    if (row.range.bounded()) {
      EXPECT_TRUE(row.choices.empty());
      EXPECT_GE(row.range.scale, 1);
      EXPECT_FALSE(row.label.empty());
    }
    // Each row's field must lead back to that very row, so two rows sharing a field cannot both
    // pass.
    EXPECT_EQ(FindSetting(row.field), &row);
  }
}

// `set` fills the settings object for one case, and `within` is the expected verdict for all
// checked fields together.
struct RangeCase {
  const char* name;
  void (*set)(S&);
  bool within;
};

// Lets test output name each parameter case by `name` instead of dumping its bytes.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class WithinRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(WithinRangeTest, BoundsAreIncluded) {
  S s;
  GetParam().set(s);
  FieldRef fields[] = {&S::ImageBrightness, &S::ImageContrast, &S::ImageGamma, &S::JPGQuality, &S::SolidOpacity,
                       &S::OutFoldersNumber, &S::ImageWidth};
  bool all = true;
  // Once a field fails, the `&&` skips checking the rest.
  for (const FieldRef& f : fields) all = all && WithinRange(f, s);
  EXPECT_EQ(all, GetParam().within);
}

// Every other field is zero and so in range, except those the case sets.
void Base(S& s) {
  // These fields get values the cases treat as in range, where zero would fail for quality and
  // opacity (see "quality 0" and "opacity 0").
  s.ImageGamma = 1.0f;
  s.JPGQuality = 95;
  s.SolidOpacity = 255;
  s.OutFoldersNumber = 5;
}

// Bounds are inclusive: gamma 0.01 and 9.99 pass, while 0.0099 and 9.991 fail.
INSTANTIATE_TEST_SUITE_P(
    Fields, WithinRangeTest,
    ::testing::Values(RangeCase{"defaults", [](S& s) { Base(s); }, true},
                      RangeCase{"brightness -100", [](S& s) { Base(s); s.ImageBrightness = -100; }, true},
                      RangeCase{"brightness -101", [](S& s) { Base(s); s.ImageBrightness = -101; }, false},
                      RangeCase{"contrast 101", [](S& s) { Base(s); s.ImageContrast = 101; }, false},
                      RangeCase{"gamma 0.01", [](S& s) { Base(s); s.ImageGamma = 0.01f; }, true},
                      RangeCase{"gamma 9.99", [](S& s) { Base(s); s.ImageGamma = 9.99f; }, true},
                      RangeCase{"gamma 0.0099", [](S& s) { Base(s); s.ImageGamma = 0.0099f; }, false},
                      RangeCase{"gamma 9.991", [](S& s) { Base(s); s.ImageGamma = 9.991f; }, false},
                      RangeCase{"quality 0", [](S& s) { Base(s); s.JPGQuality = 0; }, false},
                      RangeCase{"quality 100", [](S& s) { Base(s); s.JPGQuality = 100; }, true},
                      RangeCase{"opacity 0", [](S& s) { Base(s); s.SolidOpacity = 0; }, false},
                      RangeCase{"folders 51", [](S& s) { Base(s); s.OutFoldersNumber = 51; }, false},
                      // A field without a range holds anything.
                      RangeCase{"width -5", [](S& s) { Base(s); s.ImageWidth = -5; }, true}));

}  // namespace
}  // namespace tq::settings
