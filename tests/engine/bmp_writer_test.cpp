/*
 * Checks the indexed BMP writer. SaveExactPaletteBmp writes only as many palette entries as are in
 * use, uncompressed or RLE8 as BMPCompression says, and BuildIndexedBmp builds the same file in
 * memory. SavePicture follows the format and flags in g_context. Files are checked through header
 * fields at fixed offsets, by decoding them with Pillow, and by ImageMagick accepting them. SetUp
 * resets the settings and context before each test because the writer reads both globals and the
 * tests change them.
 */
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/bmp_writer.h"
#include "engine/conversion_context.h"
#include "settings/defaults.h"
#include "tests/support/independent_reader.h"
#include "tests/support/temp_dir.h"

namespace tq::engine {
namespace {

using test::TempDir;

// Reads a 4-byte header field at a byte offset. memcpy avoids an unaligned read and uses host byte
// order, which is little-endian like BMP on common hosts.
std::uint32_t U32(const std::string& b, size_t at) {
  std::uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// An 8-bit picture with a distinct colour per index; pixels use 0..highest.
Picture Indexed(int width, int height, int highest) {
  // Red is i*7 taken modulo 256, and 7 is odd, so all 256 reds differ. A pixel's index can
  // therefore be recovered from its red alone.
  Picture p = Adopt(FreeImage_Allocate(width, height, 8));
  RGBQUAD* pal = FreeImage_GetPalette(p.get());
  for (int i = 0; i < 256; ++i) {
    pal[i].rgbRed = static_cast<BYTE>(i * 7);
    pal[i].rgbGreen = static_cast<BYTE>(255 - i);
    pal[i].rgbBlue = static_cast<BYTE>(i * 3);
  }
  for (int y = 0; y < height; ++y) {
    BYTE* row = FreeImage_GetScanLine(p.get(), y);
    // Runs and literal stretches, odd lengths included, so RLE8 has work.
    for (int x = 0; x < width; ++x) row[x] = static_cast<BYTE>(x < width / 3 ? y % (highest + 1) : (x * 5 + y) % (highest + 1));
  }
  return p;
}

class BmpWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings::SetDefaultSettings(1);
    g_context.OutputFormatId = FIF_BMP;
    g_context.OutputExtension = "bmp";
  }
  TempDir dir;
};

TEST_F(BmpWriterTest, ExactPaletteHoldsOnlyTheIndicesInUse) {
  for (int rle : {0, 1}) {
    settings::g_settings.BMPCompression = rle;
    Picture p = Indexed(13, 7, 9);
    // Pixels use 0..9, and the result is 10, one past the highest index, which is the number of
    // palette entries to write.
    ASSERT_EQ(HighestPaletteIndex(p.get()), 10);
    std::string path = dir / ("exact" + std::to_string(rle) + ".bmp");
    ASSERT_EQ(SaveExactPaletteBmp(p.get(), path), 1);
    std::string b = test::ReadFileBytes(path);
    EXPECT_EQ(U32(b, 2), b.size()) << "bfSize";
    // 94 is the 14-byte file header, plus the 40-byte info header, plus 10 palette entries of 4
    // bytes each.
    EXPECT_EQ(U32(b, 10), 94u) << "pixel offset";
    // By the BMP format, 0 means uncompressed and 1 means RLE8, so this follows the setting.
    EXPECT_EQ(U32(b, 30), static_cast<std::uint32_t>(rle)) << "biCompression";
    EXPECT_EQ(U32(b, 34), b.size() - 94) << "biSizeImage";
    EXPECT_EQ(U32(b, 46), 10u) << "biClrUsed";
    EXPECT_EQ(U32(b, 50), 10u) << "biClrImportant";

    test::ForeignPicture f = test::ReadWithPillow(path);
    ASSERT_TRUE(f.ok) << f.error;
    ASSERT_EQ(f.width, 13);
    ASSERT_EQ(f.height, 7);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13; ++x) {
        BYTE index = 0;
        // FreeImage stores rows bottom-up while Pillow counts rows from the top, so Pillow's row y
        // is FreeImage's row 6-y.
        FreeImage_GetPixelIndex(p.get(), x, 6 - y, &index);
        const RGBQUAD& c = FreeImage_GetPalette(p.get())[index];
        // Pixel returns red, green, blue and alpha packed from the high byte down, with an opaque
        // alpha.
        std::uint32_t want = (std::uint32_t{c.rgbRed} << 24) | (c.rgbGreen << 16) | (c.rgbBlue << 8) | 0xFF;
        ASSERT_EQ(f.Pixel(x, y), want) << x << "," << y << " rle " << rle;
      }
    EXPECT_TRUE(test::ImageMagickAccepts(path));
  }
}

TEST_F(BmpWriterTest, Rle8FilesHaveTrueSizesAndNoStrayBytes) {
  g_context.OutputSaveFlags = BMP_SAVE_RLE;
  // Widths 255, 256 and 257 sit on either side of the 255-pixel limit of a single RLE8 run count.
  // Widths 1, 2, 3 and 5 give odd and tiny rows.
  for (int width : {1, 2, 3, 5, 64, 255, 256, 257, 600}) {
    Picture p = Indexed(width, 4, 200);
    std::string path = dir / ("rle" + std::to_string(width) + ".bmp");
    ASSERT_EQ(SavePicture(p.get(), path), 1);
    std::string b = test::ReadFileBytes(path);
    EXPECT_EQ(U32(b, 2), b.size());
    // The image size field must match what actually follows the pixel offset, whatever RLE
    // produced.
    EXPECT_EQ(U32(b, 34), b.size() - U32(b, 10));
    // Saved twice, the bytes are the same: nothing uninitialised got in.
    ASSERT_EQ(SavePicture(p.get(), path + "2"), 1);
    EXPECT_EQ(b, test::ReadFileBytes(path + "2"));
    test::ForeignPicture f = test::ReadWithPillow(path);
    ASSERT_TRUE(f.ok) << width << f.error;
    for (int x = 0; x < width; ++x) {
      BYTE index = 0;
      FreeImage_GetPixelIndex(p.get(), x, 3, &index);
      // Only red is compared, since the distinct reds identify the index. FreeImage's row 3 is the
      // top row of this 4-row picture, which is Pillow's row 0.
      ASSERT_EQ(f.Pixel(x, 0) >> 24, FreeImage_GetPalette(p.get())[index].rgbRed) << width << " x " << x;
    }
  }
}

// Rows go to the file a piece at a time: across several pieces the file is
// byte for byte the one built in memory, and stray bytes in the picture's own
// row padding never reach it.
TEST_F(BmpWriterTest, WrittenInPiecesTheFileIsTheOneBuiltWhole) {
  Picture p = Indexed(1001, 1300, 200);
  // An 8-bit row 1001 pixels wide is padded to a pitch of 1004, so byte 1001 is padding. It is set
  // to 0xAB to see whether it leaks into the file.
  for (unsigned y = 0; y < 1300; ++y) FreeImage_GetScanLine(p.get(), static_cast<int>(y))[1001] = 0xAB;
  for (int rle : {0, 1}) {
    settings::g_settings.BMPCompression = rle;
    std::string path = dir / ("pieces" + std::to_string(rle) + ".bmp");
    ASSERT_EQ(SaveExactPaletteBmp(p.get(), path), 1);
    const std::vector<std::uint8_t> whole = BuildIndexedBmp(p.get(), HighestPaletteIndex(p.get()), rle == 1);
    const std::string written = test::ReadFileBytes(path);
    EXPECT_TRUE(written == std::string(whole.begin(), whole.end())) << rle;
    if (rle == 1) continue;
    // Uncompressed rows are stored padded to 4 bytes, so each row takes 1004 bytes in the file.
    ASSERT_EQ(written.size(), U32(written, 10) + 1004u * 1300);
    int strays = 0;
    for (std::size_t row = 0; row < 1300; ++row) {
      // Bytes 1001..1003 of every stored row are padding and must all be zero.
      for (std::size_t x = 1001; x < 1004; ++x) strays += written[U32(written, 10) + row * 1004 + x] != 0;
    }
    EXPECT_EQ(strays, 0);
  }
}

TEST_F(BmpWriterTest, AFailedSaveKeepsTheOldFileAndLeavesNoTemporaryOne) {
  std::string path = dir / "out.bmp";
  test::WriteFileBytes(path, "old contents");
  Picture p = Indexed(8, 8, 3);
  // A format FreeImage cannot write this picture in.
  g_context.OutputFormatId = FIF_JPEG;
  // A 16-bit-per-channel RGB picture cannot be written as JPEG, so this save fails before the old
  // file is touched.
  Picture rgb16 = Adopt(FreeImage_AllocateT(FIT_RGB16, 4, 4));
  EXPECT_EQ(SavePicture(rgb16.get(), path), 0);
  EXPECT_EQ(test::ReadFileBytes(path), "old contents");
  // A folder that cannot be written.
  g_context.OutputFormatId = FIF_BMP;
  chmod(dir.path().c_str(), 0555);
  // Root ignores folder permissions, so the failing save is only checked when the test does not
  // run as root.
  if (geteuid() != 0) {
    EXPECT_EQ(SavePicture(p.get(), path), 0);
  }
  // Permissions are restored so the next save and the clean-up of the temporary folder can write
  // again.
  chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(test::ReadFileBytes(path), "old contents");
  ASSERT_EQ(SavePicture(p.get(), path), 1);
  EXPECT_EQ(test::ReadFileBytes(path).substr(0, 2), "BM");
  int entries = 0;
  // Only out.bmp may remain, which shows no temporary file outlived the failed or the successful
  // saves.
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace tq::engine
