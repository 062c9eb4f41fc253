#include <cstdio>

#include "gui/desktop.h"

namespace tq::gui {

// Placeholder until the snapshot tool lands.
int RunSnapshotTool(int, char**, const std::string&) {
  std::fprintf(stderr, "The snapshot tool is not available in this build.\n");
  return 1;
}

}  // namespace tq::gui
