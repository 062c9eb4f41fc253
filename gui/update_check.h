#pragma once
// The update check, against a web server the caller names: the program
// asks the maker's (CheckForUpdates, AutoUpdateCheck), tests their own.
#include <cstdint>
#include <string>
#include <string_view>

namespace tq::gui {

// Fetches "/files/tornquil.dat" from `webServer` ("http://host[:port]") and
// tells the user: no answer, no update, or a newer version with the offer
// to open the home page. Leaves Update Date alone.
void CheckForUpdatesAt(const std::string& webServer);
// At start-up: when the interval of Update Range has passed since Update
// Date, asks first and checks on Yes; Update Date becomes now either way.
// Never with Update Range 5, never under the snapshot tool.
void AutoUpdateCheckAt(const std::string& webServer);

// Days between automatic checks for an Update Range; 0 for never.
int UpdateIntervalDays(int updateRange);
// The decimal number the text starts with, 0 when it starts with none.
int UpdateVersionNumber(std::string_view text);

bool AskCheckForUpdates();
bool AskDownloadUpdate();
void ShowError(const std::string& text);
void ShowInfo(const std::string& title, const std::string& text);

}  // namespace tq::gui
