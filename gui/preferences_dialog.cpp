#include "gui/desktop.h"

namespace tq::gui {

// Placeholder: the window itself lands with its own change.
void OpenPreferences() {}

}  // namespace tq::gui
