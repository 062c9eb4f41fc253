#include "gui/desktop.h"

namespace tq::gui {

// Placeholders: the check itself lands with its own change.
void CheckForUpdates() {}
void AutoUpdateCheck() {}

}  // namespace tq::gui
