/*
 * Pins how output names are built from the global g_context and g_settings. ExpandFilenameMask
 * replaces %tokens% in FilenameMask with the input's base name, the extension, the counters, the
 * picture size and the local date. OutputFilePath joins the output folder, the optional kept
 * subfolder and that name, and gives an empty path for names that leave the folder. The helpers
 * BaseName, ExpandToken, IsAcceptedExtension and RelativeSubfolder get direct checks. SetUp resets
 * settings and state because every test writes these globals.
 */
#include <gtest/gtest.h>

#include "engine/conversion_context.h"
#include "engine/input_files.h"
#include "engine/naming.h"
#include "platform/system.h"
#include "settings/defaults.h"

namespace tq::engine {
namespace {

class NamingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings::SetDefaultSettings(0);
    ResetConversionState();
    g_context.OutputFolder = "/out/";
    g_context.OutputExtension = "bmp";
  }
};

TEST_F(NamingTest, MasksExpandAsAUserExpects) {
  struct Case {
    const char* input;
    const char* mask;
    int fileNumber, randomNumber;
    const char* name;
  } const cases[] = {
      {"/in/Photo.Final.PCX", "%filename%.%ext%", 1, 1, "Photo.Final.bmp"},
      {"/in/Photo.Final.PCX", "IMG_%filename[u]%_%n%.%ext[u]%", 7, 1, "img_PHOTO.FINAL_00007.BMP"},
      {"/in/mY pIC.pcx", "%filename[t]%.%ext[t]%", 1, 1, "My pic.Bmp"},
      {"/in/mY pIC.pcx", "%FILENAME[L]%", 1, 1, "my pic"},
      {"/in/a.pcx", "", 1, 1, "a.bmp"},
      {"/in/a.pcx", "%filename%", 1, 1, "a"},
      {"/in/README", "%filename%.%ext%", 1, 1, "README.bmp"},
      {"/in/a%ext%.pcx", "%filename%.%ext%", 1, 1, "abmp.bmp"},
      {"/in/a.pcx", "%rnd%-%n%", 1, 42, "00042-00001"},
      {"/in/a.pcx", "%n%", 123456, 1, "12345"},
      {"/in/a.pcx", "Sub/%filename%.%ext%", 1, 1, "sub/a.bmp"},
      {"/in/Été.pcx", "%filename[u]%", 1, 1, "ÉTÉ"},
      {"/in/a.pcx", "%bpp%_%width%x%height%", 1, 1, "24_640x480"},
  };
  // The [u], [l] and [t] modifiers make a value upper, lower or title case, also for non-ASCII
  // such as "ÉTÉ", and token names match in any case. Literal mask text is lowered, so "IMG_"
  // becomes "img_" and "Sub/" becomes "sub/". An empty mask acts like "%filename%.%ext%". %n% is
  // padded to five digits and cut to five, so 123456 gives "12345". A token inside the input's own
  // name is expanded as well.
  for (const Case& c : cases) {
    g_context.InputPath = c.input;
    g_context.FileNumber = c.fileNumber;
    g_context.RandomNumber = c.randomNumber;
    g_context.OutputBitDepth = 24;
    g_context.ResultWidth = 640;
    g_context.ResultHeight = 480;
    settings::g_settings.FilenameMask = c.mask;
    // Every context field a token reads is set in each case, so results do not depend on the order
    // of the cases.
    EXPECT_EQ(ExpandFilenameMask(), c.name) << c.mask;
  }
}

TEST_F(NamingTest, DateTokensUseTheLocalClock) {
  g_context.InputPath = "/in/a.pcx";
  settings::g_settings.FilenameMask = "%yyyy%-%mm%-%dd%_%hh%%ii%%ss%_%filename%.%ext%";
  // The clock is read before expanding, and only the date prefix is compared, because the time of
  // day can move on in between. The time part is checked by length alone.
  platform::LocalTime before = platform::CurrentLocalTime();
  std::string name = ExpandFilenameMask();
  char expected[32];
  std::snprintf(expected, sizeof expected, "%04d-%02d-%02d_", before.year, before.month, before.day);
  EXPECT_EQ(name.substr(0, 11), expected);
  EXPECT_EQ(name.size(), std::string("2024-03-05_000000_a.bmp").size());
}

TEST_F(NamingTest, OutputPathKeepsSubfoldersWhenAsked) {
  g_context.InputPath = "/in/Photo.Final.PCX";
  g_context.CurrentSubfolder = "sub/";
  // With the defaults the input's subfolder is kept. Setting KeepSubfolders to 0 drops it.
  EXPECT_EQ(OutputFilePath(), "/out/sub/Photo.Final.bmp");
  settings::g_settings.KeepSubfolders = 0;
  EXPECT_EQ(OutputFilePath(), "/out/Photo.Final.bmp");
}

// A name that would leave the output folder names no file at all; dots
// that are no ".." component, and subfolders, are fine.
TEST_F(NamingTest, NamesThatLeaveTheOutputFolderGiveNoPath) {
  struct Case {
    const char* input;
    const char* mask;
    const char* path;
  } const cases[] = {
      {"/in/a.pcx", "../%filename%.%ext%", ""},
      {"/in/a.pcx", "sub/../../%filename%.%ext%", ""},
      {"/in/a.pcx", "sub/..", ""},
      {"/in/a.pcx", "..", ""},
      {"/in/a.pcx", "/etc/%filename%", ""},
      {"/in/...pcx", "%filename%", ""},  // the base name is ".."
      {"/in/...pcx", "%filename%/%filename%.%ext%", ""},
      {"/in/a.pcx", "sub/%filename%.%ext%", "/out/sub/a.bmp"},
      {"/in/a.pcx", "..%filename%..%ext%", "/out/..a..bmp"},
      {"/in/a.pcx", "x../...", "/out/x../..."},
      {"/in/...pcx", "%filename%.%ext%", "/out/...bmp"},
      {"/in/a.pcx", "./%filename%", "/out/./a"},
  };
  for (const Case& c : cases) {
    g_context.InputPath = c.input;
    settings::g_settings.FilenameMask = c.mask;
    EXPECT_EQ(OutputFilePath(), c.path) << c.input << " " << c.mask;
  }
}

TEST(BaseName, DropsOnlyTheLastExtension) {
  EXPECT_EQ(BaseName("Photo.Final.PCX"), "Photo.Final");
  EXPECT_EQ(BaseName("README"), "README");
  EXPECT_EQ(BaseName(""), "");
  // A leading dot counts as the extension, so ".pcx" leaves an empty base name.
  EXPECT_EQ(BaseName(".pcx"), "");
}

TEST(ExpandToken, ReplacesAnyCaseInOnePass) {
  g_context.OutputExtension = "%ext%";
  // The inserted value holds the token again; one pass must not loop on it.
  EXPECT_EQ(ExpandToken("a.%EXT%.%Ext%", "%ext%"), "a.%ext%.%ext%");
  // The extension is set back because g_context is shared with the tests that follow.
  g_context.OutputExtension = "bmp";
}

TEST(AcceptedExtensions, FollowTheBuildsInputArray) {
  ResetConversionState();
  // After the reset, only lower-case "pcx" is accepted, and the comparison is exact, so "PCX" is
  // refused.
  EXPECT_EQ(g_acceptedInputExtensions, std::vector<std::string>{"pcx"});
  EXPECT_TRUE(IsAcceptedExtension("pcx"));
  EXPECT_FALSE(IsAcceptedExtension("PCX"));
  EXPECT_FALSE(IsAcceptedExtension("bmp"));
  EXPECT_FALSE(IsAcceptedExtension(""));
}

TEST(RelativeSubfolder, RemovesTheRoot) {
  // The result is the input's folder relative to the root, with a trailing slash. It is empty when
  // the input lies directly in the root, lies outside it, or when either path is empty.
  EXPECT_EQ(RelativeSubfolder("/in/a/b.pcx", "/in/"), "a/");
  EXPECT_EQ(RelativeSubfolder("/in/b.pcx", "/in/"), "");
  EXPECT_EQ(RelativeSubfolder("/other/b.pcx", "/in/"), "");
  EXPECT_EQ(RelativeSubfolder("/in/a/b.pcx", ""), "");
  EXPECT_EQ(RelativeSubfolder("", "/in/"), "");
}

}  // namespace
}  // namespace tq::engine
