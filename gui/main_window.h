#pragma once
// The main window's controls and its command table, for the snapshot tool,
// the dialogs that rebuild its pictures and the tests. Everything here lives
// on the main thread.
#include <string>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QToolBar;
class QWidget;

namespace tq::gui {

// The controls; every pointer is nullptr before BuildMainWindow and after
// DestroyMainWindow.
struct MainWindowControls {
  QMainWindow* window = nullptr;
  QMenuBar* mainMenu = nullptr;
  QToolBar* mainToolBar = nullptr;
  QStatusBar* statusBar = nullptr;
  QLabel* statusText = nullptr;
  QWidget* contentPanel = nullptr;
  QLabel* inputFileLabel = nullptr;
  QLineEdit* inputFileField = nullptr;
  QToolBar* inputFileToolBar = nullptr;
  QLabel* outputFolderLabel = nullptr;
  QComboBox* outputFolderList = nullptr;
  QToolBar* outputFolderToolBar = nullptr;
  QLabel* outputFormatLabel = nullptr;
  QComboBox* outputFormatList = nullptr;
  QToolBar* outputFormatToolBar = nullptr;
  QPushButton* convertButton = nullptr;
  QLabel* noticeLabel = nullptr;
};
const MainWindowControls& MainControls();

// The one action of a command number (menu entry, tool-bar button and
// shortcut share it); nullptr for a number the table lacks.
QAction* CommandAction(int command);

// A tool bar's pictures become size x size pixels; the bar fits itself to them.
void SetToolBarIconSize(QToolBar* bar, int size);

// The status bar's one field.
void SetStatusText(const std::string& text);

// Runs LayoutMainWindow once the pending events are handled, as a posted
// size event would.
void PostLayout();

// The window's client height (below the menu bar): 260, or more when a
// large tool-bar size would otherwise cut off the rows.
int ClientHeight();

// False while a dialog or a conversion keeps the window disabled.
bool MainWindowEnabled();

// Ends the main loop now, or, while a dialog or a conversion keeps the
// window disabled, as soon as it is enabled again.
void QuitWhenEnabled();

// desktop_run.cpp: the desktop start-up after the command line (config
// path, settings, texts, pictures, themes, the window shown) and, after the
// main loop, its end (geometry, history, settings saved, window destroyed).
void StartDesktop();
void EndDesktop();

// After the main loop: the window's state and geometry into the settings
// (maximised keeps the stored geometry, minimised changes nothing).
void StoreWindowGeometry();
// Destroys the window and every control; the pointers become nullptr.
void DestroyMainWindow();

}  // namespace tq::gui
