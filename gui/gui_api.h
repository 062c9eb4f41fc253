#pragma once
// The desktop module's entry table. This header is the whole contract
// between the program and libtornquil-gui.so: no Qt type crosses it, so the
// console path never needs a Qt header or library.
#include <string>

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

}  // namespace tq::gui

// Exported by the module under this name.
extern "C" const tq::gui::GuiApi* tq_gui_api();
