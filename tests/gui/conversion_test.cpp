// Convert from the main window: each check that stops a start, a real
// conversion read back by another reader, and a stop answered No then Yes.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>
#include <functional>

#include "engine/conversion_context.h"
#include "engine/worker.h"
#include "gui/conversion_run.h"
#include "gui/desktop.h"
#include "gui/input_output.h"
#include "gui/main_window.h"
#include "gui/progress_window.h"
#include "settings/app_settings.h"
#include "settings/defaults.h"
#include "tests/gui/gui_test_support.h"
#include "tests/support/independent_reader.h"
#include "tests/support/pcx_writer.h"
#include "tests/support/temp_dir.h"

using namespace tq;

namespace {

// Every test reaches the program through these two handles, and a setting changed through S()
// stays changed for later test functions until some call sets it again.
settings::AppSettings& S() { return settings::g_settings; }
const gui::MainWindowControls& W() { return gui::MainControls(); }

// Joins the TQ_FIXTURES macro and "/pcx/" to the name, so Fixture("irs_marbles.pcx") gives
// TQ_FIXTURES followed by "/pcx/irs_marbles.pcx".
std::string Fixture(const char* name) { return std::string(TQ_FIXTURES) + "/pcx/" + name; }

void CopyFile(const std::string& from, const std::string& to) {
  test::WriteFileBytes(to, test::ReadFileBytes(from));
}

// Leaves the list with exactly one entry and selects it, so the run's output folder is this one
// whatever history an earlier test left in the list.
void ChooseFolder(const std::string& folder) {
  W().outputFolderList->clear();
  W().outputFolderList->addItem(QString::fromStdString(folder));
  W().outputFolderList->setCurrentIndex(0);
}

// What the progress window showed when its run had ended, then OK pressed.
struct Outcome {
  QString title, text;
  // -1 marks a value never read from a progress window. The pollers fill all five fields at once,
  // and only after they see OK enabled.
  int value = -1, maximum = -1;
  bool okEnabled = false;
};

}  // namespace

// All tests share one desktop, started once in initTestCase, and one temporary folder dir_. Before
// each test, init() calls SetDefaultSettings(0) and NewSession() and copies in a fresh input.
class ConversionTest : public QObject {
  Q_OBJECT

 private slots:
  // The environment variables and run mode must be in place before StartDesktop runs.
  void initTestCase() {
    test::UsePrivateSettingsFolder(home_);
    gui::StartDesktop();
    QVERIFY(QTest::qWaitForWindowExposed(W().window));
  }
  void cleanupTestCase() { gui::EndDesktop(); }
  // A fresh copy of the fixture each time means no test sees a file that an earlier test changed.
  // The out folder is created here, while "gone" never is.
  void init() {
    settings::SetDefaultSettings(0);
    gui::NewSession();
    input_ = dir_ / "marbles.pcx";
    CopyFile(Fixture("irs_marbles.pcx"), input_);
    QDir().mkpath(QString::fromStdString(dir_ / "out"));
  }

  // Each row pairs a setup with the one warning Convert must show. Rows 4 to 8 call ready, so the
  // earlier checks pass and only the row's own check fails.
  void failedChecks_data() {
    QTest::addColumn<std::function<void(ConversionTest*)>>("setUp");
    QTest::addColumn<QString>("message");
    auto ready = [](ConversionTest* t) {
      // The spaces around the path matter: rows that use ready expect a later warning than "No
      // input", which they can only get if Convert trims the field.
      W().inputFileField->setText(QString::fromStdString("  " + t->input_ + " "));
      ChooseFolder(t->dir_ / "out");
    };
    QTest::newRow("1 no input") << std::function<void(ConversionTest*)>([](ConversionTest* t) {
      ChooseFolder(t->dir_ / "out");
    }) << "No input file(s) found. Please, add valid file(s) and try again!";
    // A file that exists but has zero bytes gets the same warning as an empty field, while a path
    // naming no file at all starts a run.
    QTest::newRow("1 empty input file") << std::function<void(ConversionTest*)>([](ConversionTest* t) {
      test::WriteFileBytes(t->dir_ / "empty.pcx", "");
      W().inputFileField->setText(QString::fromStdString(t->dir_ / "empty.pcx"));
      ChooseFolder(t->dir_ / "out");
    }) << "No input file(s) found. Please, add valid file(s) and try again!";
    QTest::newRow("2 no folder") << std::function<void(ConversionTest*)>([](ConversionTest* t) {
      W().inputFileField->setText(QString::fromStdString(t->input_));
    }) << "The output folder's field is empty. Please, select existed output folder and try again!";
    // The expected text quotes the folder with a closing "/" although ChooseFolder gave it none.
    // Because / binds tighter than +, dir_ / "gone/" is joined before the concatenation.
    QTest::newRow("3 missing folder") << std::function<void(ConversionTest*)>([](ConversionTest* t) {
      W().inputFileField->setText(QString::fromStdString(t->input_));
      ChooseFolder(t->dir_ / "gone");
    }) << QString::fromStdString("The following output folder is invalid or doesn't exist:\n" + dir_ / "gone/" +
                                 "\n\nPlease, correct the output path and try again!");
    // Width 0 stops the start before the height is looked at. The next row sets width 10, so the
    // height check is the one that fails.
    QTest::newRow("4 resize without width") << std::function<void(ConversionTest*)>([ready](ConversionTest* t) {
      ready(t);
      S().DoImageResize = 1;
      S().ImageWidth = 0;
      S().ImageHeight = 0;
    }) << "Invalid resize width value!";
    QTest::newRow("5 resize without height") << std::function<void(ConversionTest*)>([ready](ConversionTest* t) {
      ready(t);
      S().DoImageResize = 1;
      S().ImageWidth = 10;
      S().ImageHeight = 0;
    }) << "Invalid resize height value!";
    // With DoWatermark 1 the font is checked; with 2 the picture is, as rows 6 to 8 show.
    QTest::newRow("6 watermark font") << std::function<void(ConversionTest*)>([ready](ConversionTest* t) {
      ready(t);
      S().DoWatermark = 1;
      S().WatermarkFont = "No Such Face Anywhere";
    }) << "Unable to load selected font for a watermark: No Such Face Anywhere";
    QTest::newRow("7 no watermark picture") << std::function<void(ConversionTest*)>([ready](ConversionTest* t) {
      ready(t);
      S().DoWatermark = 2;
      S().WatermarkImage = "";
    }) << "Selected watermark image is invalid/empty!";
    QTest::newRow("8 empty watermark picture") << std::function<void(ConversionTest*)>([ready](ConversionTest* t) {
      ready(t);
      test::WriteFileBytes(t->dir_ / "mark.png", "");
      S().DoWatermark = 2;
      S().WatermarkImage = t->dir_ / "mark.png";
    }) << QString::fromStdString("Unable to load selected file as a watermark image: " + dir_ / "mark.png");
  }
  // RecentOutFolders is set after the setup, so the last comparison proves that a refused start
  // leaves the history untouched.
  void failedChecks() {
    QFETCH(std::function<void(ConversionTest*)>, setUp);
    QFETCH(QString, message);
    setUp(this);
    S().RecentOutFolders = "/kept/";
    test::BoxAnswerer boxes;
    bool progressShown = false;
    // The step never returns true, so it watches for the whole test and only records whether a
    // progress window ever appeared.
    test::Poller watch([&] {
      progressShown = progressShown || test::OpenProgressWindow();
      return false;
    });
    W().convertButton->click();
    // click() returns only once the modal warning has closed. The answerer's timer fires inside
    // that box's own loop, so the one box has already been seen and answered.
    QCOMPARE(boxes.seen.size(), size_t{1});
    QCOMPARE(boxes.seen[0].title, QString("Warning"));
    QCOMPARE(boxes.seen[0].icon, QMessageBox::Warning);
    QCOMPARE(boxes.seen[0].text, message);
    QCOMPARE(W().statusText->text(), QString("Conversion stopped"));
    QVERIFY(!progressShown);
    QCOMPARE(S().RecentOutFolders, std::string("/kept/"));
  }

  void convertsAPicture() {
    W().inputFileField->setText(QString::fromStdString(input_));
    ChooseFolder(dir_ / "out");
    S().RecentOutFolders = "/earlier/";
    Outcome seen;
    test::Poller user([&] {
      // The widget found by its object name is taken to be a gui::ProgressWindow. A disabled OK
      // means the run is still going, so the step waits for a later tick.
      auto* window = static_cast<gui::ProgressWindow*>(test::OpenProgressWindow());
      if (!window || !window->okButton()->isEnabled()) return false;
      seen = {window->windowTitle(), window->fileText()->text(), window->progressBar()->value(),
              window->progressBar()->maximum(), true};
      // The main window waits behind it.
      if (gui::MainWindowEnabled()) seen.title = "main window enabled during the run";
      window->okButton()->click();
      return true;
    });
    W().convertButton->click();
    QVERIFY(user.done());
    QCOMPARE(seen.title, QString("Conversion complete (1/1)"));
    QCOMPARE(seen.text, QString("Files converted: 1 of 1"));
    // The bar ends full, with value equal to maximum, which is 2 for this one-file run.
    QCOMPARE(seen.maximum, 2);
    QCOMPARE(seen.value, 2);
    QCOMPARE(W().statusText->text(), QString("Conversion complete"));
    QVERIFY(gui::MainWindowEnabled());
    QVERIFY(!test::OpenProgressWindow());
    // The run's folder went first in the history, with its closing "/".
    QCOMPARE(gui::RecentOutputFolder(0), dir_ / "out/");
    // "/earlier/", set before the run, moves down one place behind the new folder.
    QCOMPARE(gui::RecentOutputFolder(1), std::string("/earlier/"));

    // The output is read back by test::ReadWithPillow rather than by the engine. It must match the
    // expected PNG pixel for pixel at the fixture's 143 by 101 size.
    test::ForeignPicture bmp = test::ReadWithPillow(dir_ / "out/marbles.bmp");
    test::ForeignPicture expected = test::ReadWithPillow(Fixture("expected/irs_marbles.png"));
    QVERIFY2(bmp.ok, bmp.error.c_str());
    QVERIFY(expected.ok);
    QCOMPARE(bmp.width, 143);
    QCOMPARE(bmp.height, 101);
    QVERIFY(bmp.rgba == expected.rgba);
  }

  // A typed path that names no file still starts a run, which converts nothing.
  void aMissingFileRunsAndConvertsNothing() {
    W().inputFileField->setText(QString::fromStdString(dir_ / "not-there.pcx"));
    ChooseFolder(dir_ / "out");
    Outcome seen;
    test::Poller user([&] {
      auto* window = static_cast<gui::ProgressWindow*>(test::OpenProgressWindow());
      if (!window || !window->okButton()->isEnabled()) return false;
      seen = {window->windowTitle(), window->fileText()->text(), window->progressBar()->value(),
              window->progressBar()->maximum(), true};
      window->okButton()->click();
      return true;
    });
    W().convertButton->click();
    QVERIFY(user.done());
    QCOMPARE(seen.title, QString("Conversion complete (1/1)"));
    // The missing file still counts in the total, so the text reads 0 of 1 while the title shows
    // 1/1.
    QCOMPARE(seen.text, QString("Files converted: 0 of 1"));
  }

  // Closing the progress window asks; No goes on, Yes stops between files.
  void stopAnsweredNoThenYes() {
    // A picture big enough that the run is still going when the user asks.
    const int side = 1500;
    // 1500 by 1500 gives 2,250,000 pixels; the cast makes the product size_t before the vector is
    // sized.
    std::vector<std::uint32_t> pixels(static_cast<size_t>(side) * side);
    // The top byte is forced to 0xFF and the other bits come from the index, so the pixels vary
    // across the picture.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    std::vector<std::uint8_t> pcx = test::WritePcx({8, 3, side, side, pixels});
    test::WriteFileBytes(dir_ / "big.pcx", std::string(pcx.begin(), pcx.end()));
    W().inputFileField->setText(QString::fromStdString(dir_ / "big.pcx"));
    ChooseFolder(dir_ / "out");

    // The first question is answered No and the second Yes; any further box would get OK.
    test::BoxAnswerer boxes({QMessageBox::No, QMessageBox::Yes});
    int closes = 0;
    bool stillRunningAfterNo = false;
    Outcome seen;
    // The worker starts held at its gate, so the first question comes while
    // the file is still ahead of it.
    engine::PauseWorker();
    // closes counts the questions put so far: at 0 the step asks and expects No, at 1 it asks and
    // expects Yes, and after that it only waits for OK. The Poller's busy flag keeps this step
    // from running again while a question box's loop spins inside close().
    test::Poller user([&] {
      auto* window = static_cast<gui::ProgressWindow*>(test::OpenProgressWindow());
      if (!window) return false;
      if (closes == 0) {
        window->close();  // answered No
        // Held again at once, so the run is still on for the second question.
        engine::PauseWorker();
        // After No the run must still be on: the window is open, OK is disabled and the status
        // still reads Converting....
        stillRunningAfterNo = test::OpenProgressWindow() && !window->okButton()->isEnabled() &&
                              W().statusText->text() == "Converting...";
        ++closes;
        return false;
      }
      if (closes == 1) {
        window->close();  // answered Yes
        ++closes;
        return false;
      }
      if (!window->okButton()->isEnabled()) return false;
      seen = {window->windowTitle(), window->fileText()->text(), window->progressBar()->value(),
              window->progressBar()->maximum(), true};
      window->okButton()->click();
      return true;
    });
    W().convertButton->click();
    // The worker is released only once click() has returned to the test.
    engine::ResumeWorker();
    QVERIFY(user.done());
    QVERIFY(stillRunningAfterNo);
    QCOMPARE(boxes.seen.size(), size_t{2});
    for (const test::SeenBox& box : boxes.seen) {
      QCOMPARE(box.title, QString("Warning"));
      QCOMPARE(box.text, QString("Do you want to break the conversion?"));
    }
    QCOMPARE(seen.text, QString("Conversion stopped"));
    QCOMPARE(W().statusText->text(), QString("Conversion stopped"));
    // The file under way when Yes came is finished; none after it is begun.
    const bool converted = QFile::exists(QString::fromStdString(dir_ / "out/big.bmp"));
    // Whether big.bmp exists depends on how far the worker got, so the title is checked against
    // whichever count the output folder shows.
    QCOMPARE(seen.title, QString(converted ? "Conversion stopped (1/1)" : "Conversion stopped (0/1)"));
    QVERIFY(gui::MainWindowEnabled());
  }

  // For n = 13 the result keeps 5 leading characters, "..." and 5 trailing ones (5 + 3 + 5). For n
  // = 9 the 14-character non-ASCII path keeps 3 + 3 + 3. A path of exactly n characters comes back
  // unchanged.
  void shortPaths_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("shortened");
    QTest::newRow("fits") << "/a/b.pcx" << 8 << "/a/b.pcx";
    QTest::newRow("empty") << "" << 3 << "";
    QTest::newRow("middle goes") << "/home/user/pictures/scan.pcx" << 13 << "/home...n.pcx";
    QTest::newRow("characters, not bytes") << QString::fromUtf8("/ÄÖÜ/äöü/ß.pcx") << 9 << QString::fromUtf8("/ÄÖ...pcx");
  }
  // The text goes in and comes back as a UTF-8 std::string, so the non-ASCII row checks that n
  // counts characters rather than bytes.
  void shortPaths() {
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, shortened);
    QCOMPARE(QString::fromStdString(gui::ShortenPath(text.toStdString(), n)), shortened);
  }

 private:
  // home_ holds the private settings folder for the whole run; dir_ lives as long as the test
  // object and is shared by every test function.
  test::TempDir home_;
  test::TempDir dir_;
  std::string input_;
};

QTEST_MAIN(ConversionTest)
#include "conversion_test.moc"
