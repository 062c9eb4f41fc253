#pragma once
// The Preferences dialog: a section list, a heading and one page per section.
// Its controls are the working copy of the settings: OK writes them back,
// Defaults resets the settings, Cancel, Escape and the close box discard.
#include <QDialog>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

namespace tq::gui {

class SectionPage;
class InterfacePage;
class OutputPage;

class PreferencesDialog : public QDialog {
  Q_OBJECT
 public:
  explicit PreferencesDialog(QWidget* owner);

  // Shows the section 0..8 with its heading; any other index changes nothing.
  void ShowSection(int index);
  int CurrentSection() const;
  QTreeWidget* sectionList() const { return sections_; }
  QLabel* heading() const { return heading_; }
  SectionPage* page(int index) const;

 private:
  void Ok();
  void Defaults();

  QTreeWidget* sections_ = nullptr;
  QLabel* heading_ = nullptr;
  QStackedWidget* panels_ = nullptr;
  std::vector<SectionPage*> pages_;
  InterfacePage* interface_ = nullptr;
  OutputPage* output_ = nullptr;
};

// The open dialog, or nullptr.
PreferencesDialog* ActivePreferences();

// What OK and Defaults changed in the look of the main window: a new theme
// reloads every picture and rebuilds menus, tool bar and button pictures; a
// new icon size alone reloads and rebuilds only the tool bar. Then the main
// window's format list follows the dialog's and its folder history is
// refilled when the kept number changed.
void ApplyAppearanceChanges(int outputFormatIndex);

// The main-window operations ApplyAppearanceChanges calls; tests wrap them
// to see what was reloaded.
struct AppearanceCalls {
  std::function<void(bool buttons, bool menuIcons, bool toolBarIcons)> loadThemeImages;
  std::function<void()> buildMenus;
  std::function<void()> buildMainToolBar;
  std::function<void()> refreshControlImages;
  std::function<void()> postLayout;  // the main window lays itself out once events are handled
  std::function<void()> fillOutputFolderList;
};
AppearanceCalls& MainWindowCalls();

}  // namespace tq::gui
