#pragma once
// What the windows of the desktop mode ask of each other. Each block is
// implemented by the file named above it; no other file defines these.
#include <string>

class QComboBox;
class QWidget;

namespace tq::gui {

// The three entries of the module. module_entry.cpp makes the one
// QApplication (after checking that there is a display) before it calls
// them and destroys it after they return; none of them makes another. Each
// returns the process exit status.
// desktop_run.cpp: settings, texts, pictures, the main window, the main
// loop and the shutdown.
int RunDesktop(int argc, char** argv);
// -U: the uninstall page (its own loop).
int RunUninstallPage(int argc, char** argv);
// -T FOLDER: the snapshot tool.
int RunSnapshotTool(int argc, char** argv, const std::string& folder);

// main_window.cpp: the main window, built once and alive until the event
// loop ends.
QWidget* MainWindowWidget();  // nullptr before BuildMainWindow
void BuildMainWindow();
void FinishMainWindow();
void BuildMenus();
void BuildMainToolBar();
void BuildFieldToolBars();
void RefreshControlImages();
void LayoutMainWindow();
void NewSession();
void FillOutputFormatList(QComboBox* list, bool withDescription);
void FillOutputFolderList();
// A dialog of its own is "modal by hand": the main window is disabled while
// it is open and enabled and focused again when it closes.
void DisableMainWindow();
void EnableMainWindow();

// preferences_dialog.cpp
void OpenPreferences();

// about_dialog.cpp
void OpenAboutBox();
// find_converter_dialog.cpp
void OpenFindConverter();
// update_check.cpp
void CheckForUpdates();
void AutoUpdateCheck();

}  // namespace tq::gui
