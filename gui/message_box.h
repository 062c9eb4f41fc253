#pragma once
// Message boxes of the desktop windows. They all pass through one handler,
// so that tests can read and answer them instead of blocking on a window.
#include <functional>
#include <string>

namespace tq::gui {

enum class BoxIcon { Information, Warning, Error, Question };

struct BoxRequest {
  BoxIcon icon = BoxIcon::Information;
  std::string title;
  std::string text;
  bool yesNo = false;  // Yes and No instead of OK
};

// Shows the box over the active window; true for Yes (and for OK).
bool ShowMessageBox(const BoxRequest& request);

// Replaces the handler and returns the one it replaced; an empty handler
// brings back the real boxes.
using BoxHandler = std::function<bool(const BoxRequest&)>;
BoxHandler SetBoxHandler(BoxHandler handler);

}  // namespace tq::gui
