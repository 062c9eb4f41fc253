#include <cstdio>

#include "gui/desktop.h"

namespace tq::gui {

// Placeholders until the uninstall page and the snapshot tool land.
int RunUninstallPage(int, char**) {
  std::fprintf(stderr, "The uninstall page is not available in this build.\n");
  return 1;
}

int RunSnapshotTool(int, char**, const std::string&) {
  std::fprintf(stderr, "The snapshot tool is not available in this build.\n");
  return 1;
}

}  // namespace tq::gui
