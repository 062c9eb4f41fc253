/*
 * Asks a web server whether a newer program version exists. FetchWhilePainting runs the HTTP
 * request on a worker thread while a local event loop keeps the window painting, then the leading
 * digits of the answer are compared with app::ProgramVersion to report a failure, report no
 * update, or offer the home page. AutoUpdateCheckAt runs that check only after the interval chosen
 * by UpdateRange has passed since UpdateDate, and it stamps UpdateDate afterwards. The plain
 * variants pass app::WebServer() to the At variants.
 */
#include "gui/update_check.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <thread>

#include "app/build_info.h"
#include "engine/conversion_context.h"
#include "gui/desktop.h"
#include "gui/message_boxes.h"
#include "platform/http.h"
#include "platform/system.h"
#include "settings/app_settings.h"
#include "text/text_table.h"

namespace tq::gui {
namespace {

constexpr std::string_view kUpdateFile = "/files/tornquil.dat";
constexpr std::string_view kHomePage = "/tornquil/";
constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;

// The exchange blocks for up to ten seconds; it runs on a thread of its own
// while the window keeps painting. The window takes no input meanwhile, so
// nothing the user does can start a second check or a conversion.
std::string FetchWhilePainting(const std::string& url, const std::string& agent) {
  // text and loop are captured by reference; they outlive the thread because fetch.join() comes
  // before the return.
  std::string text;
  QEventLoop loop;
  DisableMainWindow();
  QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
  std::thread fetch([&] {
    text = platform::HttpGetText(url, agent);
    // The quit is posted to the loop's thread, so if the fetch ends before exec() starts, the
    // posted quit still ends the loop once it runs.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  fetch.join();
  QGuiApplication::restoreOverrideCursor();
  EnableMainWindow();
  return text;
}

}  // namespace

// Index 0 to 5 gives 1, 7, 30, 90, 180 or 0 days (0 is never); an index out of range gives 30.
int UpdateIntervalDays(int updateRange) {
  static constexpr int kDays[] = {1, 7, 30, 90, 180, 0};
  if (updateRange < 0 || updateRange >= static_cast<int>(std::size(kDays))) return 30;
  return kDays[updateRange];
}

// At most nine leading digits are read, so the number stays below 10^9 and fits an int. "123abc"
// gives 123 and "v12" gives 0.
int UpdateVersionNumber(std::string_view text) {
  int number = 0;
  for (char c : text.substr(0, 9)) {
    if (c < '0' || c > '9') break;
    number = number * 10 + (c - '0');
  }
  return number;
}

bool AskCheckForUpdates() {
  return ShowMessageBox({BoxIcon::Question, text::LangText("Msg", "Check for Updates"),
                         text::LangText("Msg", "Ask check for updates"), true});
}

bool AskDownloadUpdate() {
  return ShowMessageBox(
      {BoxIcon::Question, text::LangText("Msg", "New Update"), text::LangText("Msg", "New Update Text"), true});
}

void ShowError(const std::string& text) {
  ShowMessageBox({BoxIcon::Error, text::LangText("Msg", "Error"), text, false});
}

void ShowInfo(const std::string& title, const std::string& text) {
  ShowMessageBox({BoxIcon::Information, title, text, false});
}

void CheckForUpdatesAt(const std::string& webServer) {
  std::string answer = FetchWhilePainting(webServer + std::string(kUpdateFile), app::TitleWithVersion());
  int latest = UpdateVersionNumber(answer);
  // 0 covers both a failed fetch and an answer that starts without a digit.
  if (latest == 0) {
    ShowError(text::LangText("Msg", "Internet connection problems"));
  } else if (latest <= app::ProgramVersion) {
    ShowInfo(text::LangText("Msg", "No Update"), text::LangText("Msg", "No Update Text"));
  } else if (AskDownloadUpdate()) {
    OpenDocument(webServer + std::string(kHomePage));
  }
}

void AutoUpdateCheckAt(const std::string& webServer) {
  // The snapshot tool photographs the window; no question may cover it.
  if (engine::g_context.RunMode == engine::kSnapshotRunMode) return;
  int days = UpdateIntervalDays(settings::g_settings.UpdateRange);
  if (days == 0) return;
  // The due time is UpdateDate plus days times 86400 seconds, in 64 bits: 1,000,000 with 7 days
  // gives 1,604,800.
  std::int64_t due = std::int64_t{settings::g_settings.UpdateDate} + days * kSecondsPerDay;
  // The check waits until the current time is strictly past the due time.
  if (platform::LocalNow() <= due) return;
  if (AskCheckForUpdates()) CheckForUpdatesAt(webServer);
  // Stamped whether the user said Yes or No and whether the check worked, so the question returns
  // only after the next full interval.
  settings::g_settings.UpdateDate = platform::LocalNow();
}

void CheckForUpdates() { CheckForUpdatesAt(app::WebServer()); }
void AutoUpdateCheck() { AutoUpdateCheckAt(app::WebServer()); }

}  // namespace tq::gui
