#pragma once
// The message boxes and the shell action of the desktop mode.
#include <string>

namespace tq::gui {

// A warning box titled "Warning" with an OK button, over the main window.
void ShowWarning(const std::string& text);
// "Do you want to break the conversion?": 1 for Yes, 0 for No.
int AskBreakConversion();

// Hands a file name (relative to the current folder), web address or
// "mailto:" link to the desktop's "open" action; failures are silent.
void OpenDocument(const std::string& target);

}  // namespace tq::gui
