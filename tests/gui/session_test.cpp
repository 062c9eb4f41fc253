// A desktop session from start-up to the saved config.ini: the window opens
// where it was left, and its state at the end decides what is stored.
#include <QComboBox>
#include <QMainWindow>
#include <QtTest>

#include "gui/main_window.h"
#include "settings/app_settings.h"
#include "settings/config_file.h"
#include "settings/defaults.h"
#include "tests/gui/gui_test_support.h"
#include "tests/support/temp_dir.h"

using namespace tq;

namespace {

// The global settings object: the tests fill it in before SaveSettings writes config.ini, and read
// ConfigPath from it to locate that file.
settings::AppSettings& S() { return settings::g_settings; }
const gui::MainWindowControls& W() { return gui::MainControls(); }

// config.ini as another start would read it.
settings::AppSettings Saved() {
  // A fresh object gets only the path, so the values compared come from the file and not from the
  // global's in-memory fields.
  settings::AppSettings read;
  read.ConfigPath = S().ConfigPath;
  settings::LoadSettings(read);
  return read;
}

}  // namespace

class SessionTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before every slot; home_ is a member, so the private settings folder lasts for the
  // whole run.
  void initTestCase() { test::UsePrivateSettingsFolder(home_); }

  // QtTest runs slots in declaration order, so this slot sees the private folder before any other
  // slot has saved a config.ini.
  void firstStartUsesTheDefaults() {
    gui::StartDesktop();
    QVERIFY(QTest::qWaitForWindowExposed(W().window));
    QCOMPARE(W().window->width(), 510);
    // No history yet: the folder list holds one empty entry.
    QCOMPARE(W().outputFolderList->count(), 1);
    QCOMPARE(W().outputFolderList->itemText(0), QString());
    gui::EndDesktop();
    QVERIFY(QFile::exists(QString::fromStdString(S().ConfigPath)));
    // EndDesktop leaves the window pointer null; the next StartDesktop then builds a new window.
    QVERIFY(!W().window);
  }

  void geometryAtTheEnd_data() {
    QTest::addColumn<Qt::WindowState>("state");
    QTest::addColumn<int>("isMaximized");
    QTest::addColumn<QRect>("stored");  // x, y, width, height read back
    // The position and width the config holds at start-up; every row expects height 260 because
    // only the width is changed.
    const QRect before(40, 50, 600, 260);
    const QRect moved(70, 80, 720, 260);
    QTest::newRow("normal") << Qt::WindowNoState << 0 << moved;
    // Moved to 70, 80 and widened to 720, then maximised, yet the file is expected to keep 40, 50,
    // 600 and to set IsMaximized.
    QTest::newRow("maximised") << Qt::WindowMaximized << 1 << before;
    QTest::newRow("minimised") << Qt::WindowMinimized << 0 << before;
  }
  void geometryAtTheEnd() {
    QFETCH(Qt::WindowState, state);
    QFETCH(int, isMaximized);
    QFETCH(QRect, stored);
    // Left last time at 40, 50, 600 wide, not maximised.
    settings::SetDefaultSettings(0);
    // ConfigPath is set after the reset so that SaveSettings writes the file that StartDesktop and
    // Saved() read.
    S().ConfigPath = settings::DefaultConfigPath();
    S().X = 40;
    S().Y = 50;
    S().WindowWidth = 600;
    S().IsMaximized = 0;
    settings::SaveSettings();

    gui::StartDesktop();
    QVERIFY(QTest::qWaitForWindowExposed(W().window));
    QCOMPARE(W().window->pos(), QPoint(40, 50));
    QCOMPARE(W().window->width(), 600);
    W().window->move(70, 80);
    W().window->resize(720, W().window->height());
    // Resizing can take effect later through the window system, so the check retries until the
    // width settles.
    QTRY_COMPARE(W().window->width(), 720);
    if (state != Qt::WindowNoState) {
      W().window->setWindowState(state);
      // windowState() returns flags, so the check tests the bit rather than equality.
      QTRY_VERIFY(W().window->windowState() & state);
    }
    gui::EndDesktop();

    settings::AppSettings saved = Saved();
    QCOMPARE(int(saved.IsMaximized), isMaximized);
    QCOMPARE(QRect(saved.X, saved.Y, saved.WindowWidth, saved.WindowHeight), stored);
  }

  void aMaximisedWindowOpensMaximised() {
    settings::SetDefaultSettings(0);
    S().ConfigPath = settings::DefaultConfigPath();
    S().IsMaximized = 1;
    settings::SaveSettings();
    gui::StartDesktop();
    QTRY_VERIFY(W().window->isMaximized());
    gui::EndDesktop();
  }

  void historyKeptOrForgotten_data() {
    QTest::addColumn<int>("keepHistory");
    QTest::addColumn<QString>("saved");
    // A tab separates the two folders, which gives the two list entries checked below.
    QTest::newRow("kept") << 1 << "/pics/\t/out/";
    QTest::newRow("forgotten") << 0 << "";
  }
  void historyKeptOrForgotten() {
    QFETCH(int, keepHistory);
    QFETCH(QString, saved);
    settings::SetDefaultSettings(0);
    S().ConfigPath = settings::DefaultConfigPath();
    S().OutFoldersHistory = static_cast<settings::Byte>(keepHistory);
    S().RecentOutFolders = "/pics/\t/out/";
    settings::SaveSettings();
    gui::StartDesktop();
    // The list shows the history while the session lasts, either way.
    QCOMPARE(W().outputFolderList->count(), 2);
    gui::EndDesktop();
    // In the "forgotten" row the file ends up empty even though the list showed both folders
    // during the session.
    QCOMPARE(QString::fromStdString(Saved().RecentOutFolders), saved);
  }

 private:
  test::TempDir home_;
};

QTEST_MAIN(SessionTest)
#include "session_test.moc"
