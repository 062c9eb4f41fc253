// The update check against a web server of the test's own on 127.0.0.1,
// with the message boxes answered by the test.
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "engine/conversion_context.h"
#include "gui/message_boxes.h"
#include "gui/update_check.h"
#include "platform/system.h"
#include "settings/app_settings.h"
#include "gui/desktop.h"
#include "gui/main_window.h"
#include "tests/gui/gui_test_support.h"
#include "tests/support/fake_opener.h"
#include "tests/support/http_server.h"
#include "text/text_table.h"

using namespace tq;
using tq::test::LocalHttpServer;

namespace {

// Builds a raw HTTP response with no Content-Length, so the body ends where the server closes the
// connection.
std::string Answer(const std::string& body, const std::string& status = "200 OK") {
  return "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\n\r\n" + body;
}

const std::string kNewUpdateText =
    "A new version of Vellumark PCX to BMP is available! Are you ready to download it right now?";
const std::string kNoUpdateText = "There is no update of Vellumark PCX to BMP yet. You're using the most recent version.";

}  // namespace

class UpdateCheckTest : public QObject {
  Q_OBJECT

 private:
  // Every box the program asks for is recorded here instead of shown; answer_ is what the handler
  // returns, true standing for Yes.
  std::vector<gui::BoxRequest> boxes_;
  bool answer_ = false;
  // Settings go to this private folder so the user's own are never touched.
  test::TempDir home_;

 private slots:
  // One desktop serves every test; the handler is installed once the main window is exposed, so no
  // real dialog ever blocks a run.
  void initTestCase() {
    test::UsePrivateSettingsFolder(home_);
    gui::StartDesktop();
    QVERIFY(QTest::qWaitForWindowExposed(gui::MainWindowWidget()));
    gui::SetBoxHandler([this](const gui::BoxRequest& box) {
      boxes_.push_back(box);
      return answer_;
    });
  }
  // The handler is removed before the desktop ends.
  void cleanupTestCase() {
    gui::SetBoxHandler({});
    gui::EndDesktop();
  }
  // RunMode is cleared so the snapshot mode set by neverUnderTheSnapshotTool reaches no other
  // test.
  void init() {
    boxes_.clear();
    engine::g_context.RunMode.clear();
  }

  void answers_data() {
    QTest::addColumn<QString>("answer");  // "" for a port where nothing listens
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("opens");
    auto row = [](const char* name, const std::string& answer, bool yes, gui::BoxIcon icon, const char* title,
                  const std::string& text, bool opens) {
      QTest::newRow(name) << QString::fromStdString(answer) << yes << static_cast<int>(icon) << title
                          << QString::fromStdString(text) << opens;
    };
    using gui::BoxIcon;
    // 271 is answered as a newer version; 270 and 269 as no update; 0, letters and a 404 page as a
    // connection problem, like a closed port; leading blanks and a trailing CR LF are accepted.
    row("271, Yes", Answer("271"), true, BoxIcon::Question, "New Update", kNewUpdateText, true);
    row("271, No", Answer("271"), false, BoxIcon::Question, "New Update", kNewUpdateText, false);
    row("blanks, 271", Answer("   271"), true, BoxIcon::Question, "New Update", kNewUpdateText, true);
    row("270", Answer("270"), true, BoxIcon::Information, "No Update", kNoUpdateText, false);
    row("269", Answer("269\r\n"), true, BoxIcon::Information, "No Update", kNoUpdateText, false);
    row("0", Answer("0"), true, BoxIcon::Error, "Error", "Internet connection problems!", false);
    row("letters", Answer("new"), true, BoxIcon::Error, "Error", "Internet connection problems!", false);
    row("missing file", Answer("<html>Not Found</html>", "404 Not Found"), true, BoxIcon::Error, "Error",
        "Internet connection problems!", false);
    row("closed port", "", true, BoxIcon::Error, "Error", "Internet connection problems!", false);
  }

  void answers() {
    QFETCH(QString, answer);
    QFETCH(bool, yes);
    QFETCH(int, icon);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, opens);
    test::FakeOpener opener;
    std::unique_ptr<LocalHttpServer> server;
    // With no answer no server is started, and the address of a port where nothing listens is used
    // instead.
    if (!answer.isEmpty()) server = std::make_unique<LocalHttpServer>(answer.toStdString());
    std::string address = server ? server->address() : test::ClosedPortAddress();
    answer_ = yes;
    // A known date, checked at the end to show a check on request leaves it alone.
    settings::g_settings.UpdateDate = 12345;

    gui::CheckForUpdatesAt(address);

    QCOMPARE(boxes_.size(), size_t{1});
    QCOMPARE(static_cast<int>(boxes_[0].icon), icon);
    QCOMPARE(QString::fromStdString(boxes_[0].title), title);
    QCOMPARE(QString::fromStdString(boxes_[0].text), text);
    // Only the question box offers Yes and No.
    QCOMPARE(boxes_[0].yesNo, icon == static_cast<int>(gui::BoxIcon::Question));
    // Answering Yes opens the download page exactly once; otherwise nothing may open, even after a
    // pause.
    if (opens) QCOMPARE(opener.WaitFor(1), std::vector<std::string>{address + "/tornquil/"});
    else QVERIFY(opener.AfterAPause().empty());
    if (server) {
      // The request must match byte for byte, headers and order included.
      QCOMPARE(server->request(), std::string("GET /files/tornquil.dat HTTP/1.0\r\nHost: 127.0.0.1\r\n"
                                              "Accept: */*\r\nUser-Agent: Vellumark PCX to BMP 2.7\r\n"
                                              "Connection: close\r\n\r\n"));
    }
    // A check on request leaves the date of the automatic one alone.
    QCOMPARE(settings::g_settings.UpdateDate, 12345);
    QVERIFY(gui::MainWindowEnabled());
  }

  // The answer takes a second and a half: meanwhile the window paints and
  // takes no input.
  void waitingKeepsTheWindowPainting() {
    QWidget& window_ = *gui::MainWindowWidget();
    // The server holds its answer for 1500 ms.
    LocalHttpServer server(Answer("270"), LocalHttpServer::Behaviour::Answer, 1500);
    int paints = 0, ticksWhileEnabled = 0, ticks = 0;
    // Counts paint events of the window without consuming them, since eventFilter returns false.
    struct PaintCounter : QObject {
      int* paints;
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++*paints;
        return false;
      }
    } counter;
    counter.paints = &paints;
    window_.installEventFilter(&counter);
    QTimer timer;
    // Every 50 ms the timer asks for a repaint and notes whether the window was enabled at that
    // tick.
    QObject::connect(&timer, &QTimer::timeout, [&] {
      ++ticks;
      if (gui::MainWindowEnabled()) ++ticksWhileEnabled;
      window_.update();
    });
    timer.start(50);
    QElapsedTimer clock;
    clock.start();
    gui::CheckForUpdatesAt(server.address());
    qint64 elapsed = clock.elapsed();
    timer.stop();
    window_.removeEventFilter(&counter);

    // The check blocks for the full delay, yet at least 20 of the roughly 30 ticks run during it,
    // so the event loop keeps turning; no tick may find the window enabled.
    QVERIFY2(elapsed >= 1500, std::to_string(elapsed).c_str());
    QVERIFY2(ticks >= 20, std::to_string(ticks).c_str());
    QVERIFY2(paints >= 10, std::to_string(paints).c_str());
    QCOMPARE(ticksWhileEnabled, 0);
    QVERIFY(gui::MainWindowEnabled());
    QCOMPARE(boxes_.size(), size_t{1});
    QCOMPARE(boxes_[0].title, std::string("No Update"));
  }

  void schedule_data() {
    QTest::addColumn<int>("range");
    QTest::addColumn<double>("ageDays");
    QTest::addColumn<bool>("asks");
    // Ranges 0 to 4 stand for 1, 7, 30, 90 and 180 days, each probed just above and below; 5 never
    // asks; 9 and -1 are expected to act like the 30-day range.
    QTest::newRow("every day, 2 days") << 0 << 2.0 << true;
    QTest::newRow("every day, 12 hours") << 0 << 0.5 << false;
    QTest::newRow("every week, 8 days") << 1 << 8.0 << true;
    QTest::newRow("every week, 6 days") << 1 << 6.0 << false;
    QTest::newRow("every month, 31 days") << 2 << 31.0 << true;
    QTest::newRow("every month, 29 days") << 2 << 29.0 << false;
    QTest::newRow("every 3 months, 91 days") << 3 << 91.0 << true;
    QTest::newRow("every 3 months, 89 days") << 3 << 89.0 << false;
    QTest::newRow("every 6 months, 181 days") << 4 << 181.0 << true;
    QTest::newRow("every 6 months, 179 days") << 4 << 179.0 << false;
    QTest::newRow("never, 10000 days") << 5 << 10000.0 << false;
    QTest::newRow("range 9, 31 days") << 9 << 31.0 << true;
    QTest::newRow("range 9, 29 days") << 9 << 29.0 << false;
    QTest::newRow("range -1, 31 days") << -1 << 31.0 << true;
  }

  // Answered No: no check, yet the date moves on when the question came.
  void schedule() {
    QFETCH(int, range);
    QFETCH(double, ageDays);
    QFETCH(bool, asks);
    LocalHttpServer server(Answer("271"));
    answer_ = false;
    settings::g_settings.UpdateRange = range;
    std::int32_t before = platform::LocalNow();
    // The last check is placed ageDays before now in seconds: 8 days is 691,200 seconds.
    std::int32_t date = before - static_cast<std::int32_t>(ageDays * 86400);
    settings::g_settings.UpdateDate = date;

    gui::AutoUpdateCheckAt(server.address());

    if (asks) {
      QCOMPARE(boxes_.size(), size_t{1});
      QCOMPARE(boxes_[0].title, std::string("Check for Updates"));
      QCOMPARE(boxes_[0].text, std::string("Do you want to check for updates?"));
      QCOMPARE(static_cast<int>(boxes_[0].icon), static_cast<int>(gui::BoxIcon::Question));
      QVERIFY(boxes_[0].yesNo);
      // Once the question is asked the date moves to the current time, even though No means no
      // check follows.
      QVERIFY(settings::g_settings.UpdateDate >= before);
      QVERIFY(settings::g_settings.UpdateDate <= platform::LocalNow());
    } else {
      QVERIFY(boxes_.empty());
      QCOMPARE(settings::g_settings.UpdateDate, date);
    }
    // The automatic check never reaches the server unless Yes is answered.
    QCOMPARE(server.connections(), 0);
  }

  void scheduleYesChecks() {
    LocalHttpServer server(Answer("270"));
    answer_ = true;
    settings::g_settings.UpdateRange = 1;
    std::int32_t before = platform::LocalNow();
    settings::g_settings.UpdateDate = before - 8 * 86400;

    gui::AutoUpdateCheckAt(server.address());

    // Yes brings the question, then the result box of a real check, with one connection made.
    QCOMPARE(boxes_.size(), size_t{2});
    QCOMPARE(boxes_[0].title, std::string("Check for Updates"));
    QCOMPARE(boxes_[1].title, std::string("No Update"));
    QCOMPARE(server.connections(), 1);
    QVERIFY(settings::g_settings.UpdateDate >= before);
  }

  void neverUnderTheSnapshotTool() {
    LocalHttpServer server(Answer("271"));
    // In snapshot mode nothing happens even with daily checks and a date of 0.
    engine::g_context.RunMode = std::string(engine::kSnapshotRunMode);
    answer_ = true;
    settings::g_settings.UpdateRange = 0;
    settings::g_settings.UpdateDate = 0;
    gui::AutoUpdateCheckAt(server.address());
    QVERIFY(boxes_.empty());
    QCOMPARE(settings::g_settings.UpdateDate, 0);
    QCOMPARE(server.connections(), 0);
  }
};

QTEST_MAIN(UpdateCheckTest)
#include "update_check_test.moc"
