#pragma once
// What the windows of the desktop mode ask of each other. Each block is
// implemented by the file named above it; no other file defines these.
class QComboBox;
class QWidget;

namespace tq::gui {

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
