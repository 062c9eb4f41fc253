#pragma once

namespace tq::gui {

// The last step of an uninstallation: offers the maker's uninstall page and
// returns once the user pressed Next or closed the window. Needs the
// application object; reads and writes no settings.
void ShowUninstallPage();

}  // namespace tq::gui
