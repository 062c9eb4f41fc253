#include "app/startup.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/build_info.h"
#include "cli/command_line.h"
#include "gui/gui_api.h"
#include "platform/instance_lock.h"
#include "platform/system.h"
#include "settings/app_settings.h"

namespace tq::app {

void ShutdownProgram(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  platform::ReleaseInstanceLock(settings::g_settings.InstanceMutex);
  settings::g_settings.InstanceMutex = 0;
  std::exit(status);
}

int RunProgram(int argc, char** argv) {
  // A file-size limit then fails the write instead of killing the process
  // half-way through a save.
  std::signal(SIGXFSZ, SIG_IGN);
  // Global state starts zeroed and the extension lists are built in, so
  // start-up begins with the lock. The name carries the version: two
  // versions may run side by side, two copies of one may not.
  platform::InstanceLock lock = platform::AcquireInstanceLock(TitleWithVersion());
  if (lock.result == platform::LockResult::Refused) ShutdownProgram(cli::kExitLockRefused);
  settings::g_settings.InstanceMutex = lock.handle;

  cli::Arguments args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  cli::CommandLineResult next = cli::RunCommandLine(args);
  using Next = cli::CommandLineResult::Next;
  if (next.next == Next::Exit) ShutdownProgram(next.status);

  // The desktop (start-up, main loop and shutdown), the uninstall page and
  // the snapshot tool live in the module, which returns once every Qt object
  // is gone, so ending the process here leaves nothing of Qt alive.
  std::string error;
  const gui::GuiApi* gui = gui::LoadGuiApi(error);
  if (!gui) {
    std::fprintf(stderr, "%s: cannot load the desktop window: %s\n", platform::ExecutableName().c_str(),
                 error.c_str());
    ShutdownProgram(cli::kExitFailure);
  }
  switch (next.next) {
    case Next::UninstallPage: ShutdownProgram(gui->runUninstallPage(argc, argv));
    case Next::SnapshotTool: ShutdownProgram(gui->runSnapshotTool(argc, argv, next.folder));
    default: ShutdownProgram(gui->runDesktop(argc, argv));
  }
}

}  // namespace tq::app
