#pragma once
// The desktop module's entry table. This header is the whole contract
// between the program and libtornquil-gui.so: no Qt type crosses it, so the
// console path never needs a Qt header or library.
#include <string>

#include "platform/module_loader.h"

namespace tq::gui {

// Raised whenever a member is added, removed or changes meaning; the program
// refuses a module built for another version.
inline constexpr int kGuiApiVersion = 1;

struct GuiApi {
  int version;
  // The desktop mode after the lock and the command line: returns the exit
  // status once the window has closed and every Qt object is gone.
  int (*runDesktop)(int argc, char** argv);
  // -U: the uninstall page.
  int (*runUninstallPage)(int argc, char** argv);
  // -T [FOLDER]: the snapshot tool.
  int (*runSnapshotTool)(int argc, char** argv, const std::string& folder);
};
// Each of the three says in one line on standard error and returns 1 when
// there is no display to show a window on.

inline constexpr const char* kGuiModuleFile = "libtornquil-gui.so";

// The module's table, loaded on first use; nullptr with the loader's reason
// in `error` when the module is missing or cannot be loaded.
inline const GuiApi* LoadGuiApi(std::string& error) {
  return platform::LoadModule<GuiApi>(kGuiModuleFile, "tq_gui_api", kGuiApiVersion, error);
}

}  // namespace tq::gui

// Exported by the module under this name: its GuiApi, returned as the loader
// calls every entry (a call through another function type is undefined).
extern "C" const void* tq_gui_api();
