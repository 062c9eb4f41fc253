// The module's one entry: a table of the three ways into the desktop mode.
// Each makes the QApplication, runs, and destroys every Qt object before it
// returns to the program.
#include <unistd.h>

#include <cstdio>

#include <QApplication>
#include <QIcon>
#include <QStringList>

#include "gui/desktop.h"
#include "gui/gui_api.h"
#include "platform/desktop_session.h"
#include "platform/system.h"

namespace {

QStringList g_startupMessages;
QString g_startupReason;

void Complain(const QString& what) {
  std::fprintf(stderr, "%s: %s\n", tq::platform::ExecutableName().c_str(), what.toLocal8Bit().constData());
  std::fflush(stderr);
}

// While the toolkit starts, its messages are held back: when it cannot reach
// the display it would abort with a core dump after several lines; instead
// the user reads one line and the program ends with status 1. Nothing of Qt
// exists yet that could be torn down, so the process ends at once.
void StartupMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type != QtFatalMsg) {
    g_startupMessages << text;
    // The first warning says what went wrong; debug lines only what was tried.
    if (g_startupReason.isEmpty() && (type == QtWarningMsg || type == QtCriticalMsg)) g_startupReason = text;
    return;
  }
  QString reason = g_startupReason.isEmpty() ? text : g_startupReason;
  Complain("cannot open the desktop window: " + reason.section('\n', 0, 0));
  _exit(1);
}

template <class Run>
int WithApplication(char** argv, Run run) {
  if (!tq::platform::DisplayAvailable()) {
    Complain("no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); see --help for console use");
    return 1;
  }
  // Qt sees only the program's name: the arguments were the command line's.
  static char* qtArgv[] = {argv && argv[0] ? argv[0] : const_cast<char*>("tornquil"), nullptr};
  static int qtArgc = 1;
  int status;
  {
    QtMessageHandler previous = qInstallMessageHandler(StartupMessage);
    QApplication application(qtArgc, qtArgv);
    qInstallMessageHandler(previous);
    for (const QString& message : g_startupMessages) std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    g_startupMessages.clear();
    QApplication::setApplicationName("tornquil");
    QGuiApplication::setDesktopFileName(QStringLiteral(TQ_APP_ID));
    // The installed icon; a build run from its folder shows the Convert picture.
    QIcon icon = QIcon::fromTheme(QStringLiteral(TQ_APP_ID));
    if (!icon.isNull()) QApplication::setWindowIcon(icon);
    QApplication::setQuitOnLastWindowClosed(false);
    status = run();
  }
  return status;
}

int RunDesktopEntry(int argc, char** argv) {
  return WithApplication(argv, [&] { return tq::gui::RunDesktop(argc, argv); });
}
int RunUninstallEntry(int argc, char** argv) {
  return WithApplication(argv, [&] { return tq::gui::RunUninstallPage(argc, argv); });
}
int RunSnapshotEntry(int argc, char** argv, const std::string& folder) {
  return WithApplication(argv, [&] { return tq::gui::RunSnapshotTool(argc, argv, folder); });
}

const tq::gui::GuiApi kApi{tq::gui::kGuiApiVersion, RunDesktopEntry, RunUninstallEntry, RunSnapshotEntry};

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* tq_gui_api() { return &kApi; }
