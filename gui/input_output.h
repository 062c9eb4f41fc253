#pragma once
// The input file and the output folder of the main window: the requesters,
// the history of recent output folders and the window's part of AddInputFile.
#include <string>

class QString;

namespace tq::gui {

// The (i + 1)-th tab-separated entry of Recent Out Folders, blanks trimmed;
// "" when there is none.
std::string RecentOutputFolder(int i);
// Puts `folder` first in Recent Out Folders, drops an earlier spelling of it
// (compared by the CRC-32 of the upper-cased text) and keeps at most
// Out Folders Number entries. 0 for an empty folder.
int RememberOutputFolder(const std::string& folder);

// The open-file requester's filter in the program's "|" form:
// "All Supported Files|*.pcx|ZSoft Paintbrush File|*.pcx|All Files (*.*)|*.*".
std::string InputFileFilter();
// A "|" filter (description|patterns|...) in Qt's form, "Description (*.a *.b);;...".
// "*.*" means every file, as it does where the form comes from.
QString QtNameFilters(const std::string& barFilter);

// Command 5: the open-file requester; 1 when a file was added.
int ChooseInputFile();
// Command 7: the folder requester.
void ChooseOutputFolder();

// AddInputFile's part in the window: fill the input field and, when no
// output folder is shown, propose the input's folder. Installed by
// BuildMainWindow.
void InputFileAdded(const std::string& path);

}  // namespace tq::gui
