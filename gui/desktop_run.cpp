// The desktop session: start-up after the command line, the main loop and
// the orderly shutdown, all on the main thread with the QApplication that
// the module entry made.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QWidget>
#include <unistd.h>

#include <memory>

#include "engine/conversion_context.h"
#include "gui/conversion_run.h"
#include "gui/desktop.h"
#include "gui/main_window.h"
#include "gui/themes.h"
#include "platform/desktop_session.h"
#include "platform/system.h"
#include "settings/app_settings.h"
#include "settings/config_file.h"
#include "text/text_table.h"

namespace tq::gui {
namespace {

// A session that ends (log-out, kill, Ctrl+C) closes the window as the user
// would, so the settings are kept: a run stops between files, dialogs are
// closed, and the main loop ends once the window is enabled again.
void EndSessionGracefully() {
  StopConversionForQuit();
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top != MainWindowWidget() && top->isVisible() && top->objectName() != "ProgressWindow") top->close();
  QuitWhenEnabled();
}

}  // namespace

void StartDesktop() {
  settings::AppSettings& s = settings::g_settings;
  // Default window places are centred on the desktop, so its size is known
  // before the settings are read.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    platform::SetPrimaryDesktopSize({screen->size().width(), screen->size().height()});
  s.ConfigPath = settings::DefaultConfigPath();
  settings::LoadSettings();
  text::LoadTextTable();
  LoadDefaultImages();
  engine::g_context.ProgramFolder = platform::ExecutableFolder();
  ScanThemes();
  LoadThemeImages(true, true, true);
  BuildMainWindow();
  FinishMainWindow();
}

void EndDesktop() {
  StoreWindowGeometry();
  DestroyMainWindow();
  settings::ForgetRecentFoldersIfAsked();
  settings::SaveSettings();
}

int RunDesktop(int, char**) {
  StartDesktop();
  int quitFd = platform::WatchQuitSignals();
  {
    std::unique_ptr<QSocketNotifier> quitSignals;
    if (quitFd >= 0) {
      quitSignals = std::make_unique<QSocketNotifier>(quitFd, QSocketNotifier::Read);
      QObject::connect(quitSignals.get(), &QSocketNotifier::activated, [quitFd] {
        char bytes[16];
        while (read(quitFd, bytes, sizeof bytes) > 0) {
        }
        EndSessionGracefully();
      });
    }
    QApplication::exec();
  }
  platform::StopWatchingQuitSignals();
  EndDesktop();
  return 0;
}

}  // namespace tq::gui
