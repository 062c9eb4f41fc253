#pragma once
// Convert: the checks, the output fields and the run behind the progress
// window.
#include <string>

namespace tq::gui {

// Command 14, F5 and the Convert button. The first failed check shows its
// warning and leaves "Conversion stopped" in the status bar; otherwise the
// run goes ahead behind the progress window.
void StartConversion();

// The progress window with the worker behind it; returns once the user has
// closed the window and the worker has ended.
void RunProgressDialog();

// `text` with its middle replaced by "..." when it is longer than n
// characters: the first and the last (n - 3) / 2 of them are kept.
std::string ShortenPath(const std::string& text, int n);

// For a session that ends: a running conversion stops between files and its
// window closes by itself once the worker has ended. False when none runs.
bool StopConversionForQuit();

}  // namespace tq::gui
