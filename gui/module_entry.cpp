#include <cstdio>

#include "gui/gui_api.h"

namespace {

// Placeholder until the desktop window lands.
int NotYet(int, char**) {
  std::fprintf(stderr, "The desktop window is not available in this build.\n");
  return 1;
}
int NotYetSnapshot(int argc, char** argv, const std::string&) { return NotYet(argc, argv); }

const tq::gui::GuiApi kApi{tq::gui::kGuiApiVersion, NotYet, NotYet, NotYetSnapshot};

}  // namespace

extern "C" __attribute__((visibility("default"))) const tq::gui::GuiApi* tq_gui_api() { return &kApi; }
