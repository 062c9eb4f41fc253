/*
 * Tests loading and saving the settings file. The ConfigFileTest fixture gives each test a
 * temporary folder holding config.ini and a fixed primary desktop size; LoadFrom and Saved wrap
 * LoadSettings and SaveSettings around the file's bytes. The tests compare a whole default file
 * byte for byte, round-trip every row of SettingsTable, run a table of one-setting load cases, and
 * check that damaged files load and then save stably. Forked children act out a full disk, a
 * killed save and a read-only folder, each of which must leave the old file whole. IniFile is
 * tested on its own at the end.
 */
#include "settings/config_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <random>
#include <type_traits>

#include "app/build_info.h"
#include "platform/ini.h"
#include "platform/system.h"
#include "settings/defaults.h"
#include "settings/settings_table.h"
#include "tests/support/temp_dir.h"

namespace tq::settings {
namespace {

using namespace std::string_literals;

// The UTF-8 byte order mark. The load cases show a file with it read as UTF-8 and one without it
// read as ISO 8859-1.
const std::string kBom = "\xEF\xBB\xBF";

// Lines joined with CR LF, each one ended.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// Reads one setting as its file text through its SettingsTable row. An unknown group or key fails
// the expectation and returns an empty string instead of dereferencing null.
std::string Field(const AppSettings& s, std::string_view group, std::string_view key) {
  const SettingRow* row = FindSetting(group, key);
  EXPECT_NE(row, nullptr) << group << "/" << key;
  return row ? FieldText(*row, s) : std::string();
}

// A text as a field of that row holds it after a load.
std::string Normalised(const SettingRow& row, std::string_view text) {
  // Passes the text through the row's own parse and format on a fresh record, so expectations
  // match how a loaded value prints; "1.5" for Image Gamma comes back as "1.500000".
  AppSettings scratch;
  StoreText(row, text, scratch);
  return FieldText(row, scratch);
}

size_t FilesIn(const std::string& folder) {
  // Counts every entry, folders and links too. After a save only config.ini may be there.
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    (void)entry;
    ++n;
  }
  return n;
}

class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The desktop size is shared state, so it is kept here and put back in TearDown for the tests
    // that follow.
    saved_ = platform::PrimaryDesktopSize();
    // A desktop that would centre the window, so the defaults of a missing
    // file (100, 100) differ from those of SetDefaultSettings.
    platform::SetPrimaryDesktopSize({1920, 1080});
    // Each test has its own folder, so a save never meets another test's file.
    s.ConfigPath = dir / "config.ini";
  }
  void TearDown() override { platform::SetPrimaryDesktopSize(saved_); }

  AppSettings LoadFrom(const std::string& bytes) {
    // A fresh record gets only the path copied, so every field comes from the file or from the
    // load's own defaults and none from s.
    test::WriteFileBytes(s.ConfigPath, bytes);
    AppSettings loaded;
    loaded.ConfigPath = s.ConfigPath;
    LoadSettings(loaded);
    return loaded;
  }
  std::string Saved(AppSettings& settings) {
    SaveSettings(settings);
    return test::ReadFileBytes(settings.ConfigPath);
  }

  test::TempDir dir;
  AppSettings s;
  platform::DesktopSize saved_;
};

TEST_F(ConfigFileTest, DefaultsAreWrittenByteForByte) {
  // With a 0 by 0 desktop, SetDefaultSettings gives X and Y of 100, as the expected text shows,
  // instead of a centred position.
  platform::SetPrimaryDesktopSize({0, 0});
  SetDefaultSettings(0, s);
  // The two timestamps are set to fixed values so the expected bytes are fixed too.
  s.UpdateDate = 1700000000;
  s.CustomTimestamp = 1700000001;
  const std::string colours = "000000,FFFFFF,FF0000,FF8000,FFFF00,008000,00FFFF,0000FF,8000FF";
  // The layout is the mark, an empty line, then each group with its key lines and a closing "; "
  // line. CFG is written as 17, and colours as six hex digits.
  const std::string expected =
      kBom + "\r\n" +
      Lines({"[General]", "CFG = 17", "Language = en", "Update Range = 2", "Update Date = 1700000000",
             "Save Window Position = 1", "; ",
             "[Window]", "IsMaximized = 0", "Width = 510", "Height = 260", "X = 100", "Y = 100", "; ",
             "[Interface]", "UI Theme = handdrawn", "UI Size = 2", "; ",
             "[Input]", "Format = pcx", "; ",
             "[Output]", "Format = bmp", "BMP BPP = 0", "BMP Compression = 0", "BMP Color Table = 0", "; ",
             "[Transform]", "Do Image Rotation = 0", "Image Rotation Type = 0", "Image Rotation = 0",
             "Image Rotation Back Color = 000000", "Do Image Resize = 0", "Image Width = 0",
             "Image Width Unit = 0", "Image Height = 0", "Image Height Unit = 0", "Keep Aspect Ratio = 1",
             "Image Resize Type = 0", "Image Resize Algorithm = 3", "Do Image Flip Horizontal = 0",
             "Do Image Flip Vertical = 0", "; ",
             "[Adjustment]", "Do Image Color Correction = 0", "Image Brightness = 0", "Image Contrast = 0",
             "Image Gamma = 1.000000", "Image Invert = 0", "Do Image Greyscale = 0", "Do Image Threshold = 0",
             "Image Threshold = 0", "; ",
             "[Frame]", "Do Frame = 0", "Solid Left = 0", "Solid Right = 0", "Solid Top = 0", "Solid Bottom = 0",
             "Solid Left Color = 000000", "Solid Right Color = 000000", "Solid Top Color = 000000",
             "Solid Bottom Color = 000000", "Solid Opacity = 255", "; ",
             "[Watermark]", "Do Watermark = 0", "Text = " + app::CompanyNotice(), "Fonts = Arial,Tahoma,Verdana",
             "Font = Arial", "Font Size = 14", "Font Leading = 0", "Font Colors = " + colours,
             "Font Color = FFFFFF", "Font Style = 0", "Font Effect = 0", "Text Antialiasing = 0",
             "Text Alignment = 0", "Text Padding = 0", "Text Opacity = 255", "Back Colors = " + colours,
             "Back Color = 000000", "Back Opacity = 1", "Text Boundary = 0", "Text Position = 8",
             "Text X Offset = 10", "Text Y Offset = 10", "Text Rotation = 0", "Text Size = 0", "Text Scale = 10",
             "Image = ", "Image Greyscale = 0", "Image Opacity = 255", "Image Boundary = 0", "Image Position = 8",
             "Image X Offset = 10", "Image Y Offset = 10", "Image Rotation = 0", "Image Size = 0",
             "Image Scale = 10", "; ",
             "[Advanced]", "Filename Mask = %filename%.%ext%", "File Timestamp = 0",
             "Custom Timestamp = 1700000001", "Out Folders History = 1", "Out Folders Number = 5",
             "Keep Subfolders = 1", "; ",
             "[File]", "Recent Out Folders = ", "Recent Files = ", "; ",
             "[Privacy]", "Clean Recent Files = 0", "; "});
  EXPECT_EQ(Saved(s), expected);
  EXPECT_EQ(FilesIn(dir.path()), 1u) << "a temporary file was left behind";
}

// Every row gets a value of its type that no default has; what the file
// carries must come back, what it leaves out must come back as the default.
TEST_F(ConfigFileTest, EveryWrittenRowSurvivesARoundTrip) {
  std::span<const SettingRow> table = SettingsTable();
  for (size_t i = 0; i < table.size(); ++i) {
    const SettingRow& row = table[i];
    // row.field holds a pointer to an AppSettings member. The lambda gets its type T and writes a
    // value of that type through it.
    std::visit(
        [&](auto member) {
          using T = std::remove_reference_t<decltype(s.*member)>;
          if constexpr (std::is_same_v<T, std::string>) {
            // Inner tabs and blanks stay; trailing blanks only where not trimmed.
            std::string text = "v" + std::to_string(i) + " \xC3\xA9\t%x%";
            s.*member = row.trimmed ? text : text + "  ";
          } else if constexpr (std::is_same_v<T, Real>) {
            // 0.25 plus the row index, exact in a float; row 7 gets 7.25.
            s.*member = 0.25f + static_cast<float>(i);
          } else if constexpr (std::is_same_v<T, Byte>) {
            // Values run from 20 to 119 and are never zero, so flags such as Save Window Position
            // are on and the Window rows are written.
            s.*member = static_cast<Byte>(20 + i % 100);
          } else {
            // Negative values spaced by 13: row 2 gets -1026, row 10 gets -1130.
            s.*member = -1000 - static_cast<T>(i) * 13;
          }
        },
        row.field);
  }
  SaveSettings(s);
  AppSettings loaded;
  loaded.ConfigPath = s.ConfigPath;
  LoadSettings(loaded);

  auto inArray = [](const auto& list, std::string_view format) {
    return std::find(list.begin(), list.end(), format) != list.end();
  };
  int written = 0;
  for (const SettingRow& row : table) {
    // A row is written when it is always written, or is a window row (on here because of the Byte
    // values above). Rows tied to an input or output format are written when that format is in
    // app::InputExtensions or app::OutputExtensions.
    bool isWritten = row.when == WhenWritten::Always || row.when == WhenWritten::WindowSaved ||
                     (row.when == WhenWritten::InputFormat && inArray(app::InputExtensions, row.format)) ||
                     (row.when == WhenWritten::OutputFormat && inArray(app::OutputExtensions, row.format));
    std::string expected = FieldText(row, s);
    // CFG is always written as the current version, 17, whatever the record holds.
    if (row.field == FieldRef(&AppSettings::CFG)) {
      expected = "17";
    } else if (!isWritten) {
      // An unwritten row loads as its missing text when it has one, otherwise as its default.
      expected = Normalised(row, row.hasMissingText ? std::string(row.missingText) : DefaultText(row, 0));
    } else {
      ++written;
      // A written value equal to its default would pass even if the load ignored it.
      ASSERT_NE(expected, Normalised(row, DefaultText(row, 0))) << row.key << ": the value must differ";
    }
    EXPECT_EQ(FieldText(row, loaded), expected) << row.group << "/" << row.key;
  }
  // Every key line of the file was checked above (CFG aside).
  std::string bytes = test::ReadFileBytes(s.ConfigPath);
  int keyLines = 0;
  // Counts " = " in the file. No test value contains it, so each key line counts once, and the
  // total must be the written rows plus the CFG line.
  for (size_t at = bytes.find(" = "); at != std::string::npos; at = bytes.find(" = ", at + 1)) ++keyLines;
  EXPECT_EQ(keyLines, written + 1);
  // Keeps the count check from passing with a table that writes almost nothing.
  EXPECT_GT(written, 80);
}

// One file and the value of one setting after loading it.
struct LoadCase {
  const char* what;
  std::string file;
  std::string_view group, key;
  std::string expected;
};

// Gives gtest the case name in its output instead of a dump of the file's bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.what; }

class LoadCaseTest : public ConfigFileTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadCaseTest, ReadsTheValue) {
  const LoadCase& c = GetParam();
  AppSettings loaded = LoadFrom(c.file);
  EXPECT_EQ(Field(loaded, c.group, c.key), c.expected) << c.what;
}

// Prefixes that end inside a group, so an appended key line lands there. kCfg10 and kCfg13 set an
// old version and open Advanced or Input.
const std::string kCfg10 = kBom + Lines({"[General]", "CFG = 10", "[Advanced]"});
const std::string kCfg13 = kBom + Lines({"[General]", "CFG = 13", "[Input]"});
const std::string kWatermark = kBom + Lines({"[Watermark]"});
const std::string kGeneral = kBom + Lines({"[General]"});
const std::string kAdjust = kBom + Lines({"[Adjustment]"});

// A version-10 mask without a lower-case %ext% gains ".%ext%", so "%FILENAME%.%EXT%" becomes
// "%FILENAME%.%EXT%.%ext%". A file without CFG counts as 0 and is upgraded too. In version 13, a
// RAW Load As of 1 becomes 3 and 0 stays 0. Non-finite gammas fall back to 1.000000, but text with
// no number, or a value too large for a float, reads as 0.000000. A byte keeps its low eight bits:
// 300 - 256 = 44.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadCaseTest,
    ::testing::Values(
        // Masks of files before %ext% existed gain it; the test is case-sensitive.
        LoadCase{"old mask", kCfg10 + "Filename Mask = %filename%\r\n", "Advanced", "Filename Mask",
                 "%filename%.%ext%"},
        LoadCase{"old upper-case mask", kCfg10 + "Filename Mask = %FILENAME%.%EXT%\r\n", "Advanced",
                 "Filename Mask", "%FILENAME%.%EXT%.%ext%"},
        LoadCase{"old mask with %ext%", kCfg10 + "Filename Mask = a-%ext%\r\n", "Advanced", "Filename Mask",
                 "a-%ext%"},
        LoadCase{"mask of version 11", kBom + Lines({"[General]", "CFG = 11", "[Advanced]", "Filename Mask = x"}),
                 "Advanced", "Filename Mask", "x"},
        LoadCase{"no CFG reads 0", kBom + Lines({"[Advanced]", "Filename Mask = x"}), "Advanced", "Filename Mask",
                 "x.%ext%"},
        LoadCase{"CFG as read", kCfg10, "General", "CFG", "10"},
        LoadCase{"missing CFG", kBom + Lines({"[General]", "Language = en"}), "General", "CFG", "0"},
        // RAW load modes moved up by two in version 14.
        LoadCase{"RAW 1 of version 13", kCfg13 + "RAW Load As = 1\r\n", "Input", "RAW Load As", "3"},
        LoadCase{"RAW 0 of version 13", kCfg13 + "RAW Load As = 0\r\n", "Input", "RAW Load As", "0"},
        LoadCase{"RAW 1 of version 14", kBom + Lines({"[General]", "CFG = 14", "[Input]", "RAW Load As = 1"}),
                 "Input", "RAW Load As", "1"},
        // A file without a Window group: the fixed geometry, not the centred one.
        LoadCase{"no window X", kGeneral + "Save Window Position = 1\r\n", "Window", "X", "100"},
        LoadCase{"no window Y", kGeneral + "Save Window Position = 1\r\n", "Window", "Y", "100"},
        LoadCase{"no window width", kGeneral, "Window", "Width", "510"},
        LoadCase{"no window height", kGeneral, "Window", "Height", "260"},
        LoadCase{"no window state", kGeneral, "Window", "IsMaximized", "0"},
        LoadCase{"missing Keep Aspect Ratio", kGeneral, "Transform", "Keep Aspect Ratio", "1"},
        LoadCase{"missing text", kGeneral, "Watermark", "Fonts", "Arial,Tahoma,Verdana"},
        LoadCase{"missing real", kGeneral, "Adjustment", "Image Gamma", "1.000000"},
        // Reals.
        LoadCase{"gamma 1.5", kAdjust + "Image Gamma = 1.5\r\n", "Adjustment", "Image Gamma", "1.500000"},
        // A real that is not finite never reaches a picture operation: it is missing.
        LoadCase{"gamma nan", kAdjust + "Image Gamma = nan\r\n", "Adjustment", "Image Gamma", "1.000000"},
        LoadCase{"gamma -INFINITY", kAdjust + "Image Gamma = -INFINITY\r\n", "Adjustment", "Image Gamma",
                 "1.000000"},
        LoadCase{"gamma +infinity", kAdjust + "Image Gamma = +infinity\r\n", "Adjustment", "Image Gamma",
                 "1.000000"},
        LoadCase{"gamma Infinity with a tail", kAdjust + "Image Gamma = Infinity and more\r\n", "Adjustment",
                 "Image Gamma", "1.000000"},
        LoadCase{"gamma too large for a float", kAdjust + "Image Gamma = 1" + std::string(60, '0') + "\r\n",
                 "Adjustment", "Image Gamma", "0.000000"},
        LoadCase{"gamma with a unit", kAdjust + "Image Gamma = 2.25x\r\n", "Adjustment", "Image Gamma",
                 "2.250000"},
        LoadCase{"gamma of no number", kAdjust + "Image Gamma = abc\r\n", "Adjustment", "Image Gamma",
                 "0.000000"},
        // Trimmed keys lose spaces at both ends, never tabs; others keep them.
        LoadCase{"trimmed font", kWatermark + "Font =   Tahoma   \r\n", "Watermark", "Font", "Tahoma"},
        LoadCase{"trimmed keeps tabs", kWatermark + "Font = Tahoma\t \r\n", "Watermark", "Font", "Tahoma\t"},
        LoadCase{"trimmed text", kWatermark + "Text =  (c) me  \r\n", "Watermark", "Text", "(c) me"},
        LoadCase{"language keeps blanks", kGeneral + "Language = de  \r\n", "General", "Language", "de  "},
        LoadCase{"recent folders untrimmed", kBom + Lines({"[File]", "Recent Out Folders = /a/\t /b/ "}), "File",
                 "Recent Out Folders", "/a/\t /b/ "},
        LoadCase{"value holds =", kWatermark + "Text = a = b\r\n", "Watermark", "Text", "a = b"},
        // Names in any case.
        LoadCase{"lower-case group and key", kBom + Lines({"[general]", "cfg = 10"}), "General", "CFG", "10"},
        LoadCase{"upper-case names", kBom + Lines({"[WATERMARK]", "FONT SIZE = 20"}), "Watermark", "Font Size",
                 "20"},
        // Line syntax.
        LoadCase{"leading blanks and blanks before =", kBom + Lines({" \t[Watermark]", "\t Font Size \t=\t 16"}),
                 "Watermark", "Font Size", "16"},
        LoadCase{"LF line ends", kBom + "[Watermark]\nFont Size = 17\n", "Watermark", "Font Size", "17"},
        LoadCase{"comment line", kWatermark + "; Font Size = 20\r\n", "Watermark", "Font Size", "14"},
        LoadCase{"group without ]", kBom + Lines({"[Watermark", "Font Size = 20"}), "Watermark", "Font Size",
                 "20"},
        LoadCase{"key before any group", kBom + Lines({"Font Size = 20", "[Watermark]"}), "Watermark",
                 "Font Size", "14"},
        LoadCase{"key of another group", kGeneral + "Font Size = 20\r\n", "Watermark", "Font Size", "14"},
        // Encodings.
        LoadCase{"no BOM is ISO 8859-1", "[Watermark]\r\nFont = Caf\xE9\r\n", "Watermark", "Font",
                 "Caf\xC3\xA9"},
        LoadCase{"BOM is UTF-8", kWatermark + "Font = Caf\xC3\xA9\r\n", "Watermark", "Font", "Caf\xC3\xA9"},
        LoadCase{"cut UTF-8 sequence", kWatermark + "Font = Ar\xE2\x82", "Watermark", "Font", "Ar\xEF\xBF\xBD"},
        LoadCase{"stray UTF-8 bytes", kWatermark + "Font = a\x80\xC0z\r\n", "Watermark", "Font",
                 "a\xEF\xBF\xBD\xEF\xBF\xBDz"},
        // Numbers.
        LoadCase{"12px", kWatermark + "Font Size = 12px\r\n", "Watermark", "Font Size", "12"},
        LoadCase{"no digits", kWatermark + "Font Size = px\r\n", "Watermark", "Font Size", "0"},
        LoadCase{"negative", kWatermark + "Font Size = -7\r\n", "Watermark", "Font Size", "-7"},
        LoadCase{"empty number", kWatermark + "Font Size =\r\n", "Watermark", "Font Size", "0"},
        LoadCase{"empty text", kGeneral + "Language = \r\n", "General", "Language", ""},
        LoadCase{"byte keeps low bits", kGeneral + "Save Window Position = 300\r\n", "General",
                 "Save Window Position", "44"}));

TEST_F(ConfigFileTest, MissingOrUnreadableFileGivesTheDefaults) {
  AppSettings expected;
  SetDefaultSettings(0, expected);
  // Both a missing file and a folder at the path must fall back to the defaults.
  for (bool folder : {false, true}) {
    AppSettings loaded;
    loaded.ConfigPath = dir / "absent.ini";
    if (folder) {
      ASSERT_TRUE(platform::CreateFolder(loaded.ConfigPath));  // opens, but cannot be read
    }
    LoadSettings(loaded);
    for (const SettingRow& row : SettingsTable()) {
      if (row.rule == DefaultRule::Now) continue;
      EXPECT_EQ(FieldText(row, loaded), FieldText(row, expected)) << row.key;
    }
    // Unlike a file with no Window group, no file at all gives the centred window: (1920 - 510) /
    // 2 = 705 on the fixture's desktop.
    EXPECT_EQ(loaded.X, 705) << "the defaults centre the window";
    // A missing file reads as the current version 17, while a file lacking only the CFG key reads
    // as 0.
    EXPECT_EQ(loaded.CFG, 17);
    EXPECT_EQ(loaded.ConfigPath, dir / "absent.ini");
  }
}

TEST_F(ConfigFileTest, WrittenValues) {
  struct Case {
    float gamma;
    const char* line;
  };
  SetDefaultSettings(0, s);
  // Reals are written with six decimals, and non-finite ones as +Infinity, -Infinity and NaN. The
  // load cases show those read back as missing.
  for (Case c : {Case{1.5f, "Image Gamma = 1.500000"}, Case{0.01f, "Image Gamma = 0.010000"},
                 Case{INFINITY, "Image Gamma = +Infinity"}, Case{-INFINITY, "Image Gamma = -Infinity"},
                 Case{NAN, "Image Gamma = NaN"}}) {
    s.ImageGamma = c.gamma;
    EXPECT_NE(Saved(s).find("\r\n" + std::string(c.line) + "\r\n"), std::string::npos) << c.line;
  }
  s.CFG = 3;
  s.TextSize = -2;
  s.RecentOutFolders = "/a/\t/b c/";
  std::string bytes = Saved(s);
  EXPECT_NE(bytes.find("\r\nCFG = 17\r\n"), std::string::npos);
  EXPECT_EQ(s.CFG, 3) << "the record keeps the version it read";
  EXPECT_NE(bytes.find("\r\nText Size = -2\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("\r\nRecent Out Folders = /a/\t/b c/\r\n"), std::string::npos);
}

// With Save Window Position 0, the Window group holds only its "; " line and the record keeps its
// values. The next load gets the fixed 100, 100 and width 510.
TEST_F(ConfigFileTest, WindowGroupIsEmptyWhenPositionsAreNotSaved) {
  SetDefaultSettings(0, s);
  s.SaveWindowPosition = 0;
  s.X = 333;
  s.WindowWidth = 800;
  std::string bytes = Saved(s);
  EXPECT_NE(bytes.find("\r\n[Window]\r\n; \r\n[Interface]\r\n"), std::string::npos);
  EXPECT_EQ(s.X, 333);
  AppSettings loaded;
  loaded.ConfigPath = s.ConfigPath;
  LoadSettings(loaded);
  EXPECT_EQ(loaded.X, 100);
  EXPECT_EQ(loaded.Y, 100);
  EXPECT_EQ(loaded.WindowWidth, 510);
  EXPECT_EQ(loaded.SaveWindowPosition, 0);
}

// Only rows of the table are saved, so unknown groups and keys read from the file are dropped.
TEST_F(ConfigFileTest, UnknownGroupsAndKeysAreNotWrittenBack) {
  AppSettings loaded = LoadFrom(kBom + Lines({"[Extra]", "Foo = 1", "[General]", "Bar = 2", "Language = fr"}));
  EXPECT_EQ(loaded.Language, "fr");
  std::string bytes = Saved(loaded);
  EXPECT_EQ(bytes.find("Extra"), std::string::npos);
  EXPECT_EQ(bytes.find("Foo"), std::string::npos);
  EXPECT_EQ(bytes.find("Bar"), std::string::npos);
}

TEST_F(ConfigFileTest, RecentFoldersAreForgottenOnlyWhenAsked) {
  // With OutFoldersHistory 0 the list is cleared in the record and saved empty; with 1 it is kept
  // as is.
  for (Byte history : {0, 1}) {
    SetDefaultSettings(0, s);
    s.RecentOutFolders = "/a/\t/b/";
    s.OutFoldersHistory = history;
    ForgetRecentFoldersIfAsked(s);
    EXPECT_EQ(s.RecentOutFolders, history ? "/a/\t/b/" : "");
    std::string line = history ? "Recent Out Folders = /a/\t/b/" : "Recent Out Folders = ";
    EXPECT_NE(Saved(s).find("\r\n" + line + "\r\n"), std::string::npos);
  }
}

// Whatever a damaged file holds, it loads, and what is saved from it is
// stable: loading and saving again gives the same bytes.
TEST_F(ConfigFileTest, CorruptFilesLoadAndSaveStably) {
  // A fixed seed gives the same junk on every run, so a failure can be repeated.
  std::mt19937 random(1234);
  auto junk = [&](size_t n) {
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
  };
  const std::string longLine(100000, 'x');
  const std::vector<std::pair<const char*, std::string>> files = {
      {"binary junk", junk(65536)},
      {"junk after a BOM", kBom + junk(65536)},
      {"junk lines", kBom + "[Watermark]\r\n" + junk(4096) + "\r\nFont = =\r\n" + junk(4096)},
      {"long value", kWatermark + "Text = " + longLine + "\r\nFont Size = 20\r\n"},
      {"long line without =", kWatermark + longLine},
      {"long group line", kBom + "[" + longLine},
      {"long key", kWatermark + longLine + " = 5\r\n"},
      {"NUL bytes", kBom + "[Water\0mark]\r\nFont\0 = a\0b\r\nFont Size = 1\0" "2\r\n"s},
      {"only NUL bytes", std::string(1000, '\0')},
      {"cut UTF-8 at the end", kWatermark + "Font = \xF0\x9F\x98"},
      {"half a BOM", "\xEF\xBB"},
      {"lone CRs", kBom + "\r\r\r[General]\rLanguage = x\r\r\n"},
      {"only =", kBom + "=\r\n==\r\n[=]\r\n= =\r\n"},
      {"huge numbers", kBom + Lines({"[Watermark]", "Font Size = 99999999999999999999999999",
                                     "[Adjustment]", "Image Gamma = " + std::string(400, '9') + ".5"})},
  };
  for (const auto& [what, bytes] : files) {
    // The first save normalises whatever was read. Loading it and saving again must give the same
    // bytes.
    AppSettings loaded = LoadFrom(bytes);
    std::string first = Saved(loaded);
    // 5 bytes: the 3-byte mark plus CR LF.
    ASSERT_EQ(first.substr(0, 5), kBom + "\r\n") << what;
    AppSettings again;
    again.ConfigPath = loaded.ConfigPath;
    LoadSettings(again);
    EXPECT_EQ(Saved(again), first) << what;
  }
  // files[3] is "long value": a 100000-byte value is kept whole, and the following Font Size line
  // is still read.
  AppSettings loaded = LoadFrom(files[3].second);
  EXPECT_EQ(loaded.WatermarkText, longLine);
  EXPECT_EQ(loaded.FontSize, 20);
}

// A child process runs the save, so resource limits and a changed user stay there.
template <typename Prepare>
int SaveInChild(AppSettings& s, Prepare prepare) {
  // The child runs prepare and one save, then leaves through _exit, so no atexit handler or
  // framework teardown runs in it. The parent waits and gets the exit status, or -1 when the child
  // died by a signal.
  pid_t child = fork();
  if (child == 0) {
    prepare();
    SaveSettings(s);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ConfigFileTest, AFailedWriteKeepsTheOldFile) {
  SetDefaultSettings(0, s);
  test::WriteFileBytes(s.ConfigPath, "the old settings");
  // A file-size limit stands in for a full disk: the write stops half-way.
  int status = SaveInChild(s, [] {
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the
    // child. 1024 bytes is less than the default file, so the save is cut short.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  // Status 0 means the failed save returned normally instead of crashing.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(test::ReadFileBytes(s.ConfigPath), "the old settings");
  EXPECT_EQ(FilesIn(dir.path()), 1u) << "a temporary file was left behind";
  // Without the limit the same save goes through.
  EXPECT_EQ(Saved(s).substr(0, 3), kBom);
}

TEST_F(ConfigFileTest, AKilledSaveLeavesTheOldFileOrTheWholeNewOne) {
  SetDefaultSettings(0, s);
  // A large value makes the write long enough to be cut.
  s.RecentFiles = std::string(4 << 20, 'x');
  const std::string old = "the old settings";
  // Many kills at spread moments after the first save has had time to
  // begin, so some land inside a write.
  for (int kill = 0; kill < 30; ++kill) {
    // Delays run from 50000 µs to 50000 + 29 × 4000 = 166000 µs.
    const int delayUs = 50000 + kill * 4000;
    test::WriteFileBytes(s.ConfigPath, old);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child saves in a loop until it is killed, so a kill can land at any step of a save.
      for (;;) SaveSettings(s);
    }
    usleep(static_cast<useconds_t>(delayUs));
    ::kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    std::string now = test::ReadFileBytes(s.ConfigPath);
    // Anything other than the old bytes must be a complete new file.
    if (now != old) {
      // A complete file ends with the comment line closing its last group.
      ASSERT_TRUE(now.ends_with("[Privacy]\r\nClean Recent Files = 0\r\n; \r\n")) << "killed after " << delayUs << " us";
    }
  }
}

TEST_F(ConfigFileTest, AReadOnlyFolderKeepsTheOldFile) {
  std::string folder = dir / "ro/";
  ASSERT_TRUE(platform::CreateFolder(folder));
  s.ConfigPath = folder + "config.ini";
  SetDefaultSettings(0, s);
  test::WriteFileBytes(s.ConfigPath, "the old settings");
  // The parent folder must be searchable by the user the child becomes, or the save would fail for
  // a reason other than the read-only folder.
  chmod(dir.path().c_str(), 0755);
  chmod(folder.c_str(), 0555);
  // Root writes into read-only folders, so the child gives up root first.
  int status = SaveInChild(s, [] {
    // Exit 2 when dropping root fails, so the status check fails instead of the test passing
    // without a real check.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
  });
  // Made writable again so the folder can be removed afterwards.
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(test::ReadFileBytes(s.ConfigPath), "the old settings");
  EXPECT_EQ(FilesIn(folder), 1u);
}

TEST_F(ConfigFileTest, AMissingFolderIsNotCreated) {
  SetDefaultSettings(0, s);
  // Saving into a folder that does not exist writes nothing and creates no folder. The load that
  // follows falls back to the defaults, CFG 17.
  s.ConfigPath = dir / "gone/config.ini";
  SaveSettings(s);
  EXPECT_FALSE(platform::FileExists(dir / "gone"));
  LoadSettings(s);
  EXPECT_EQ(s.CFG, 17);
}

// What the user set up around config.ini survives a save: the permissions
// of the file, and a symbolic link a dotfile manager made to it.
TEST_F(ConfigFileTest, ASaveKeepsThePermissionsAndTheLinkOfTheOldFile) {
  SetDefaultSettings(0, s);
  test::WriteFileBytes(s.ConfigPath, "the old settings");
  ASSERT_EQ(chmod(s.ConfigPath.c_str(), 0640), 0);
  // The existing file's 0640 mode is kept across the save.
  EXPECT_EQ(Saved(s).substr(0, 3), kBom);
  struct stat st {};
  ASSERT_EQ(stat(s.ConfigPath.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  ASSERT_TRUE(platform::CreateFolder(dir / "dotfiles"));
  std::string target = dir / "dotfiles/tornquil.ini";
  test::WriteFileBytes(target, "the old settings");
  std::filesystem::remove(s.ConfigPath);
  // The link's target is relative and resolves from the link's own folder. The save must write
  // dotfiles/tornquil.ini and leave config.ini a link.
  std::filesystem::create_symlink("dotfiles/tornquil.ini", s.ConfigPath);
  s.Language = "de";
  SaveSettings(s);
  EXPECT_TRUE(std::filesystem::is_symlink(s.ConfigPath));
  EXPECT_NE(test::ReadFileBytes(target).find("\r\nLanguage = de\r\n"), std::string::npos);
  AppSettings loaded;
  loaded.ConfigPath = s.ConfigPath;
  LoadSettings(loaded);
  EXPECT_EQ(loaded.Language, "de");
}

// The reader on its own: what the profile and language files rely on too.
TEST(IniReading, FirstGroupAndKeyWinAndFoldersAreNoFiles) {
  // Group and key names match in any case and the first match wins, so a/K gives 1 rather than 2
  // or 3. Values lose blanks after "=" but keep trailing ones, so "y =\t v \t" gives "v \t"; a
  // missing key or group gives null.
  platform::IniFile file = platform::IniFile::Parse(
      kBom + Lines({"[A]", "k = 1", "K = 2", "[a]", "k = 3", "[B]", "x=", "y =\t v \t"}));
  ASSERT_NE(file.Value("a", "K"), nullptr);
  EXPECT_EQ(*file.Value("a", "K"), "1");
  EXPECT_EQ(*file.Value("B", "x"), "");
  EXPECT_EQ(*file.Value("B", "y"), "v \t");
  EXPECT_EQ(file.Value("B", "z"), nullptr);
  EXPECT_EQ(file.Value("C", "x"), nullptr);
  test::TempDir dir;
  // A folder at the path loads as nothing, the same as a missing file.
  EXPECT_FALSE(platform::IniFile::Load(dir.path()).has_value());
  EXPECT_FALSE(platform::IniFile::Load(dir / "missing.ini").has_value());
}

}  // namespace
}  // namespace tq::settings
