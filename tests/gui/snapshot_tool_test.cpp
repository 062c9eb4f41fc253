// The snapshot tool of the real program (-T), and the JPEG writer it uses.
#include <QTest>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "platform/jpeg_writer.h"
#include "tests/support/cli_support.h"
#include "tests/support/independent_reader.h"
#include "tests/support/temp_dir.h"

using namespace tq;

namespace {

// Near-black pixels inside a rectangle of a picture.
int DarkPixels(const test::ForeignPicture& p, int x0, int y0, int x1, int y1) {
  int dark = 0;
  for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x) {
      std::uint32_t c = p.Pixel(x, y);
      if ((c >> 24) < 80 && ((c >> 16) & 0xff) < 80 && ((c >> 8) & 0xff) < 80) ++dark;
    }
  return dark;
}

}  // namespace

class SnapshotToolTest : public QObject {
  Q_OBJECT

 private slots:
  // -T FOLDER writes the window and its small copy; Pillow reads both.
  void writesBothPictures() {
    test::ConsoleSandbox box;
    test::RunSetup setup = box.Setup();
    setup.env["QT_QPA_PLATFORM"] = "offscreen";
    std::string folder = box.work() + "shots";
    std::filesystem::create_directories(folder);

    test::ProgramRun run = test::RunExecutable({"-T", folder}, setup);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, std::string());

    test::ForeignPicture large = test::ReadWithPillow(folder + "/tornquil1.jpg");
    test::ForeignPicture small = test::ReadWithPillow(folder + "/tornquil1x.jpg");
    QVERIFY2(large.ok, large.error.c_str());
    QVERIFY2(small.ok, small.error.c_str());
    QCOMPARE(large.mode, std::string("RGB"));
    QVERIFY2(large.width >= 510 && large.height >= 260,
             (std::to_string(large.width) + "x" + std::to_string(large.height)).c_str());
    QCOMPARE(small.width, 180);
    QCOMPARE(small.height, static_cast<int>(std::lround(180.0 * large.height / large.width)));
    // The web address is drawn in black at the bottom right, above the
    // status bar's bottom edge.
    QVERIFY(DarkPixels(large, large.width / 2, large.height - 26, large.width - 35, large.height - 12) > 20);
    // The window itself is there: the picture is no flat colour.
    QVERIFY(DarkPixels(large, 0, 0, large.width, large.height / 2) > 100);
    // Nothing of the user's settings is read or written.
    QCOMPARE(box.UserFiles(), std::vector<std::string>());
  }

  // A picture that cannot be written is said and ends with status 1.
  void unwritablePictureFails() {
    test::ConsoleSandbox box;
    test::RunSetup setup = box.Setup();
    setup.env["QT_QPA_PLATFORM"] = "offscreen";
    std::string folder = box.work() + "shots/";
    std::filesystem::create_directories(folder + "tornquil1.jpg");  // a folder in the file's place
    test::ProgramRun run = test::RunExecutable({"-T", folder}, setup);
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.find("cannot write " + folder + "tornquil1.jpg") != std::string::npos, run.err.c_str());
    QVERIFY(std::filesystem::is_directory(folder + "tornquil1.jpg"));
  }

  void missingFolderEndsAtOnce() {
    // No window, no file, no word.
    test::ConsoleSandbox box;
    test::RunSetup setup = box.Setup();
    setup.env["QT_QPA_PLATFORM"] = "offscreen";
    test::ProgramRun run = test::RunExecutable({"-T", box.work() + "missing"}, setup);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out + run.err, std::string());
    QVERIFY(!std::filesystem::exists(box.work() + "missing"));
  }

  void jpegWriter() {
    test::TempDir dir;
    // Four flat quadrants: red, green, blue and white, 16 x 16 each.
    const int w = 32, h = 32;
    const std::uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    std::vector<std::uint8_t> rgb(w * h * 3);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        std::copy_n(colours[(y / 16) * 2 + x / 16], 3, &rgb[(y * w + x) * 3]);
    QVERIFY(platform::SaveJpeg(dir / "a.jpg", rgb.data(), w, h, w * 3, 90));
    test::ForeignPicture read = test::ReadWithPillow(dir / "a.jpg");
    QVERIFY2(read.ok, read.error.c_str());
    QCOMPARE(read.width, w);
    QCOMPARE(read.height, h);
    for (int q = 0; q < 4; ++q) {
      std::uint32_t c = read.Pixel((q % 2) * 16 + 8, (q / 2) * 16 + 8);
      for (int channel = 0; channel < 3; ++channel)
        QVERIFY(std::abs(int((c >> (24 - 8 * channel)) & 0xff) - colours[q][channel]) < 16);
    }
    // A file that cannot be written leaves the old one as it was.
    test::WriteFileBytes(dir / "b.jpg", "old");
    QVERIFY(!platform::SaveJpeg(dir / "missing/b.jpg", rgb.data(), w, h, w * 3, 90));
    QVERIFY(!platform::SaveJpeg(dir / "b.jpg", rgb.data(), 0, h, 0, 90));
    QCOMPARE(test::ReadFileBytes(dir / "b.jpg"), std::string("old"));
  }
};

QTEST_MAIN(SnapshotToolTest)
#include "snapshot_tool_test.moc"
