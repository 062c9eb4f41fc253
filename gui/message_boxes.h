#pragma once
// The message boxes and the shell action of the desktop mode. Every box
// passes through one handler, so that tests can read and answer the boxes
// instead of blocking on a window.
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

// Shows the box over the active window (else the main window); true for Yes
// and for OK.
bool ShowMessageBox(const BoxRequest& request);

// Replaces the handler and returns the one it replaced; an empty handler
// brings back the real boxes.
using BoxHandler = std::function<bool(const BoxRequest&)>;
BoxHandler SetBoxHandler(BoxHandler handler);

// A warning box titled "Warning" with an OK button.
void ShowWarning(const std::string& text);
// "Do you want to break the conversion?": 1 for Yes, 0 for No.
int AskBreakConversion();

// Hands a file name (relative to the current folder), web address or
// "mailto:" link to the desktop's "open" action; failures are silent.
void OpenDocument(const std::string& target);

}  // namespace tq::gui
