// The program's FreeImage: format numbers as FreeImage.h has them, the
// codecs it was linked without refuse cleanly, and what it builds late is
// there when used.
#include <FreeImage.h>

#include <string>

#include <gtest/gtest.h>

#include "engine/picture.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(FreeImageCodecs, EveryFormatKeepsItsNumber) {
  const struct {
    FREE_IMAGE_FORMAT fif;
    const char* format;
  } cases[] = {{FIF_BMP, "BMP"},   {FIF_JPEG, "JPEG"}, {FIF_PCX, "PCX"}, {FIF_PNG, "PNG"},
               {FIF_TIFF, "TIFF"}, {FIF_PSD, "PSD"},   {FIF_FAXG3, "G3"},   {FIF_SGI, "SGI"},
               {FIF_EXR, "EXR"},   {FIF_J2K, "J2K"},   {FIF_JP2, "JP2"}, {FIF_PFM, "PFM"},
               {FIF_RAW, "RAW"},   {FIF_WEBP, "WebP"}, {FIF_JXR, "JPEG-XR"}, {FIF_MNG, "MNG"},
               {FIF_JNG, "JNG"}};
  EXPECT_EQ(FreeImage_GetFIFCount(), FIF_JXR + 1);
  for (const auto& c : cases) {
    const char* format = FreeImage_GetFormatFromFIF(c.fif);
    ASSERT_NE(format, nullptr) << c.format;
    EXPECT_STREQ(format, c.format);
  }
}

TEST(FreeImageCodecs, FormatsLinkedWithoutTheirCodecRefuseToSave) {
  tq::test::TempDir dir;
  tq::engine::Picture rgb = tq::engine::Adopt(FreeImage_Allocate(8, 8, 24));
  std::string path = dir / "kept.bmp";
  EXPECT_TRUE(FreeImage_Save(FIF_BMP, rgb.get(), path.c_str(), 0));
  EXPECT_EQ(FreeImage_GetFileType(path.c_str(), 0), FIF_BMP) << "read back as its own format";
  if (!TQ_FREEIMAGE_OWN_CODECS) GTEST_SKIP() << "linked with the shared FreeImage";
  for (FREE_IMAGE_FORMAT fif :
       {FIF_TIFF, FIF_EXR, FIF_J2K, FIF_JP2, FIF_WEBP, FIF_JXR, FIF_PNG, FIF_JPEG, FIF_MNG, FIF_JNG}) {
    std::string path = dir / ("left-out." + std::to_string(fif));
    EXPECT_FALSE(FreeImage_Save(fif, rgb.get(), path.c_str(), 0)) << fif;
    EXPECT_FALSE(FreeImage_FIFSupportsReading(fif)) << fif;
  }
}

// FreeImage's tables of metadata tag names are built at their first use
// rather than at start-up; they must still be there when asked for.
TEST(FreeImageCodecs, MetadataTagTablesAreThereWhenFirstUsed) {
  tq::engine::Picture picture = tq::engine::Adopt(FreeImage_Allocate(1, 1, 24));
  FITAG* tag = FreeImage_CreateTag();
  ASSERT_NE(tag, nullptr);
  const char title[] = "title";
  FreeImage_SetTagKey(tag, "ObjectName");
  FreeImage_SetTagType(tag, FIDT_ASCII);
  FreeImage_SetTagCount(tag, sizeof title);
  FreeImage_SetTagLength(tag, sizeof title);
  FreeImage_SetTagValue(tag, title);
  // An IPTC tag given by name gets its number from the tables.
  EXPECT_TRUE(FreeImage_SetMetadata(FIMD_IPTC, picture.get(), "ObjectName", tag));
  FreeImage_DeleteTag(tag);
  FITAG* stored = nullptr;
  ASSERT_TRUE(FreeImage_GetMetadata(FIMD_IPTC, picture.get(), "ObjectName", &stored));
  EXPECT_EQ(FreeImage_GetTagID(stored), 0x0205);
}

}  // namespace
