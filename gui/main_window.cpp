/*
 * Builds and runs the program's main window with Qt. A command table turns each command number
 * into one QAction, which the menu bar, the main tool bar and the small one-button tool bars
 * beside the fields all share. BuildMainWindow creates the actions, bars and fixed-position panel
 * controls and writes the measured bar heights into the settings, which ClientHeight and the
 * layout read back. FinishMainWindow then fills the lists, starts a session and shows the window.
 * All state lives in the one WindowState `g`, and Quit only posts an exit, so the window outlives
 * the loop for StoreWindowGeometry and DestroyMainWindow.
 */
#include "gui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <map>
#include <vector>

#include "app/build_info.h"
#include "engine/conversion_context.h"
#include "engine/formats.h"
#include "engine/input_files.h"
#include "gui/conversion_run.h"
#include "gui/desktop.h"
#include "gui/input_output.h"
#include "gui/message_boxes.h"
#include "gui/themes.h"
#include "platform/text_util.h"
#include "settings/app_settings.h"
#include "text/text_table.h"

namespace tq::gui {
namespace {

// Every size, history and format setting below is read from or written to the global settings
// object through this accessor.
settings::AppSettings& S() { return settings::g_settings; }

// The window is a fixed grid: these are its pixels.
constexpr int kMinimumWidth = 510;
// The client area's floor. ClientHeight only raises it: with a 22-pixel menu bar, a 40-pixel tool
// bar and a 20-pixel status bar, 22+40+20+40+123 = 245 stays at 260, while a 60-pixel tool bar
// gives 265.
constexpr int kClientHeight = 260;
constexpr int kRowHeight = 30;
// The panel's rows end with the output format row (its tool bar at row
// height + 69, 24 high).
constexpr int kPanelContentHeight = kRowHeight + 69 + 24;
// Each field's tool bar is a square that holds one 16-pixel button.
constexpr int kFieldToolBarSize = 24;
// The convert button is square. RefreshControlImages keeps its picture within a face 4 pixels
// smaller (96 by 96).
constexpr int kConvertButtonSize = 100;
// Label rows are 20 pixels high; a taller desktop font is brought down to fit.
constexpr int kMaxTextHeight = 15;

// ---- Command table --------------------------------------------------------

void Quit();
// The start section is stored in the shared context before the call, so it is already set when
// OpenPreferences runs.
void OpenOutputFormatOptions() {
  engine::g_context.PreferencesStartSection = 3;
  OpenPreferences();
}
void OpenManual() { OpenDocument("tornquil.chm"); }
void SendFeedback() {
  // The subject goes out as it is, unescaped.
  OpenDocument("mailto:" + app::SupportMail() + "?subject=" + app::TitleWithVersion() + " Feedback");
}
void VisitHomepage() { OpenDocument(app::WebServer() + "/tornquil/"); }
// The result is dropped so the command fits the table's void() action pointer.
void ChooseInputFileCommand() { (void)ChooseInputFile(); }
// F10 is taken by this command so that it does nothing, rather than
// opening the menu bar as some desktops would.
void NoAction() {}

// One row per command. The number is the key in g.actions and the value used in kMenus, kToolBar
// and kFieldToolBars.
struct CommandRow {
  int command;
  std::string_view key;      // group "Menu": entry text and tooltip; "" for a bare shortcut
  std::string_view picture;  // name in MenuIcons and ToolBarIcons
  std::string_view shortcut;
  // Called from the action's triggered signal through the lambda in CreateActions.
  void (*act)();
};

// The numbers have gaps and are not positions. Every number that kMenus, kToolBar or
// kFieldToolBars uses must appear here, because those are looked up with map::at, which throws for
// a missing key. Command 20 has no text and no picture, so it gets only its F10 shortcut and no
// icon.
const CommandRow kCommands[] = {
    {0, "New", "New", "Ctrl+N", &NewSession},
    {3, "Exit", "Exit", "Alt+X", &Quit},
    {5, "Select Input File", "Add", "", &ChooseInputFileCommand},
    {7, "Select Output Folder", "OutFolder", "", &ChooseOutputFolder},
    {8, "Output Format Options", "OutFormat", "", &OpenOutputFormatOptions},
    {14, "Convert", "Convert", "F5", &StartConversion},
    {16, "Custom Converter", "CustomConverter", "", &OpenFindConverter},
    {17, "Preferences", "Preferences", "", &OpenPreferences},
    {18, "Manual", "Help", "F1", &OpenManual},
    {20, "", "", "F10", &NoAction},
    {21, "Send Feedback", "Email", "", &SendFeedback},
    {22, "Visit Homepage", "Web", "", &VisitHomepage},
    {23, "Check For New Version", "Updates", "", &CheckForUpdates},
    {24, "About", "About", "", &OpenAboutBox},
};

// -1 is used by no command, so it can mark separators in the menu and tool-bar lists.
constexpr int kSeparator = -1;

struct MenuRow {
  std::string_view titleKey;
  std::vector<int> entries;
};
// Titles and entries are looked up in the "Menu" text group, and each entry adds the very QAction
// from g.actions.
const MenuRow kMenus[] = {
    {"File", {0, kSeparator, 5, 7, kSeparator, 3}},
    {"Converter", {14, kSeparator, 16, kSeparator, 17}},
    {"Help", {18, kSeparator, 21, 22, 23, kSeparator, 24}},
};

// Left-to-right order of the main tool bar. Commands 3, 8, 16 and 24 are reached only through
// menus or field buttons.
const int kToolBar[] = {0, 5, 7, kSeparator, 17, kSeparator, 14, kSeparator, 18, 21, 22, 23};

// A pointer to member lets one loop create, store and place all three field tool bars.
struct FieldToolBarRow {
  QToolBar* MainWindowControls::*bar;
  int command;
  int y;  // in the panel
};
// The y values 19, 59 and 99 sit one pixel above the fields at 20, row + 30 = 60 and row + 70 =
// 100, with a row of 30.
const FieldToolBarRow kFieldToolBars[] = {
    {&MainWindowControls::inputFileToolBar, 5, 19},
    {&MainWindowControls::outputFolderToolBar, 7, 59},
    {&MainWindowControls::outputFormatToolBar, 8, 99},
};

// ---- State ----------------------------------------------------------------

struct WindowState {
  // Reset to all nullptr by DestroyMainWindow.
  MainWindowControls controls;
  // The actions are parented to the window, so rebuilding menus or tool bars keeps them; only
  // deleting the window ends them.
  std::map<int, QAction*> actions;
  // False until FinishMainWindow, so resize events during the build do not lay out half-made
  // controls.
  bool layoutBound = false;
  // Set by DisableMainWindow. While it is set, closing and dropping files are refused and rebuilt
  // bars start disabled.
  bool disabled = false;
  // Set by QuitWhenEnabled while disabled. EnableMainWindow then quits, and only DestroyMainWindow
  // clears it again.
  bool quitPending = false;
};
WindowState g;

QString Text(std::string_view group, std::string_view key) {
  return QString::fromStdString(text::LangText(group, key));
}
// Menu texts show "&" as a mnemonic marker; a text's own "&" stays one.
QString MenuText(std::string_view key) { return Text("Menu", key).replace('&', "&&"); }

// A name the catalogue lacks gives a null image, which callers test with isNull instead of
// failing.
QImage Picture(const PictureCatalogue& catalogue, std::string_view name) {
  auto it = catalogue.find(std::string(name));
  return it == catalogue.end() ? QImage() : it->second;
}

// An image already at the size is used as it is. Others are scaled keeping their aspect ratio, so
// a 32x16 picture asked for at 16 becomes 16x8. A null image gives a null pixmap.
QPixmap PixmapAt(const QImage& image, int size) {
  if (image.isNull()) return {};
  QImage sized = image.width() == size && image.height() == size
                     ? image
                     : image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return QPixmap::fromImage(sized);
}

// One icon per command: the 16-pixel menu picture and, for the commands of
// the main tool bar, its picture at the tool-bar size.
void UpdateActionIcons() {
  const int toolBarSize = IconPixelSize(S().UISize);
  for (const CommandRow& row : kCommands) {
    if (row.picture.empty()) continue;
    QIcon icon;
    QPixmap menu = PixmapAt(Picture(MenuIcons, row.picture), 16);
    if (!menu.isNull()) icon.addPixmap(menu);
    QImage bar = Picture(ToolBarIcons, row.picture);
    // At 16 pixels the menu picture already covers the tool-bar size, so no second pixmap of that
    // size is added.
    if (!bar.isNull() && toolBarSize != 16) icon.addPixmap(PixmapAt(bar, toolBarSize));
    // CreateActions must have run first, because operator[] would insert nullptr for a missing
    // command.
    g.actions[row.command]->setIcon(icon);
  }
}

// One action per row, owned by the window. Menus and tool bars only refer to them.
void CreateActions() {
  for (const CommandRow& row : kCommands) {
    auto* action = new QAction(g.controls.window);
    if (!row.key.empty()) {
      action->setText(MenuText(row.key));
      action->setToolTip(Text("Menu", row.key));
    }
    // The length is passed because a string_view need not end in a null character.
    if (!row.shortcut.empty()) action->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut.data(), row.shortcut.size())));
    action->setData(row.command);
    // The function pointer is captured by value, so the lambda does not depend on the table row.
    QObject::connect(action, &QAction::triggered, action, [act = row.act] { act(); });
    // On the window itself, so every shortcut works wherever the focus is.
    g.controls.window->addAction(action);
    g.actions[row.command] = action;
  }
}

// Picture buttons are read out by their tooltip.
void NameToolButtons(QToolBar* bar) {
  for (QAction* action : bar->actions()) {
    // Separators have no widget and are skipped.
    if (QWidget* button = bar->widgetForAction(action)) button->setAccessibleName(action->toolTip());
  }
}

// The window's height never changes; only its width does.
void ApplySizeLimits() {
  QMainWindow* w = g.controls.window;
  // For example, a 22-pixel menu bar and a 260-pixel client area give a height of 282, both as
  // minimum and as maximum.
  const int height = S().MenuBarHeight + ClientHeight();
  w->setMinimumSize(kMinimumWidth, height);
  w->setMaximumSize(QWIDGETSIZE_MAX, height);
}

void SetFocusOrder() {
  const MainWindowControls& c = g.controls;
  std::vector<QWidget*> order = {c.inputFileField};
  // For a bar with no actions, value(0) gives nullptr, and the bar is then left out like a missing
  // control.
  auto button = [](QToolBar* bar) -> QWidget* { return bar ? bar->widgetForAction(bar->actions().value(0)) : nullptr; };
  order.push_back(button(c.inputFileToolBar));
  order.push_back(c.outputFolderList);
  order.push_back(button(c.outputFolderToolBar));
  order.push_back(c.outputFormatList);
  order.push_back(button(c.outputFormatToolBar));
  order.push_back(c.convertButton);
  QWidget* previous = nullptr;
  // Missing controls are skipped and their neighbours are linked directly. This lets the call in
  // BuildFieldToolBars work before the lists exist; BuildMainWindow links the full order later.
  for (QWidget* w : order) {
    if (!w) continue;
    if (previous) QWidget::setTabOrder(previous, w);
    previous = w;
  }
}

// The desktop's UI font, brought down until a line fits the 20-pixel rows.
QFont FittingFont() {
  QFont font = QApplication::font();
  // Steps down one pixel at a time while a line is taller than 15 pixels, stopping at 8 pixels
  // even if the line is still too tall. A font 17 high at 13 pixels tries 12, then 11, and so on.
  // setPixelSize also turns a point-sized font into a pixel-sized one.
  for (int px = QFontInfo(font).pixelSize(); QFontMetrics(font).height() > kMaxTextHeight && px > 8;) {
    font.setPixelSize(--px);
  }
  return font;
}

// A stored position no screen shows any more (a monitor since removed)
// would open the window out of reach.
QPoint ReachablePosition(int x, int y, int width) {
  // The probe is a point on the title bar: 10 pixels down and halfway across the first 100 pixels
  // at most. For x=3000, y=100 and width 510, the probe is (3050, 110).
  QPoint probe(x + std::min(width, 100) / 2, y + 10);
  for (QScreen* screen : QGuiApplication::screens())
    if (screen->availableGeometry().contains(probe)) return {x, y};
  QScreen* primary = QGuiApplication::primaryScreen();
  if (!primary) return {x, y};
  QRect area = primary->availableGeometry();
  // Centred on the primary screen's available area: 1920x1040 at the origin gives (705, 390) for
  // width 510, using the 260-pixel client height. Negative spare room is clamped to the area's
  // corner.
  return {area.x() + std::max(0, (area.width() - width) / 2), area.y() + std::max(0, (area.height() - kClientHeight) / 2)};
}

// ---- Window ---------------------------------------------------------------

void HandleDrop(const QMimeData* data) {
  // Only files; the paths come as one text, one path a line.
  QStringList paths;
  // Remote URLs are dropped and only local files count.
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  QString text = paths.join('\n');
  if (text.isEmpty()) return;
  (void)engine::AddInputFile(text.section('\n', 0, 0).toStdString());
  // Handles pending events for at most 2 milliseconds before returning to Qt's drop handling.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

class MainWindow : public QMainWindow {
 protected:
  void resizeEvent(QResizeEvent* event) override {
    QMainWindow::resizeEvent(event);
    // Resizes made before FinishMainWindow set layoutBound are ignored.
    if (g.layoutBound) LayoutMainWindow();
  }
  void closeEvent(QCloseEvent* event) override {
    // The window stays until the loop has ended and its geometry is read.
    event->ignore();
    // While a dialog of its own or a conversion is open the window is
    // disabled and, as on every desktop, cannot be closed.
    if (!g.disabled) Quit();
  }
  void dragEnterEvent(QDragEnterEvent* event) override {
    // An ignored enter means Qt delivers no move or drop events for this drag.
    if (g.disabled || !event->mimeData()->hasUrls()) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
  }
  void dragMoveEvent(QDragMoveEvent* event) override {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  }
  void dropEvent(QDropEvent* event) override {
    // Checked again because the window may have been disabled since the drag entered.
    if (g.disabled) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    HandleDrop(event->mimeData());
  }
};

// exit(), not quit(): quit() first asks every window to close, and the main
// window refuses that so it can be read after the loop.
void Quit() {
  // Queued, so the exit happens once the current event has been handled, even when called from
  // inside a handler or a close event.
  QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

QLabel* MakeLabel(QWidget* parent, std::string_view key, QRect place) {
  auto* label = new QLabel(Text("General", key), parent);
  label->setGeometry(place);
  return label;
}

// Read-only list named after its label. The label is its buddy, so the label's mnemonic moves
// focus to the list.
QComboBox* MakeList(QWidget* parent, QLabel* label, QRect place) {
  auto* list = new QComboBox(parent);
  list->setEditable(false);
  list->setGeometry(place);
  list->setIconSize(QSize(16, 16));
  list->setAccessibleName(label->text());
  label->setBuddy(list);
  return list;
}

}  // namespace

// ---- Contract ---------------------------------------------------------------

const MainWindowControls& MainControls() { return g.controls; }

QAction* CommandAction(int command) {
  auto it = g.actions.find(command);
  return it == g.actions.end() ? nullptr : it->second;
}

QWidget* MainWindowWidget() { return g.controls.window; }

void SetStatusText(const std::string& text) {
  // Before BuildMainWindow there is no label, and the text is dropped.
  if (g.controls.statusText) g.controls.statusText->setText(QString::fromStdString(text));
}

void PostLayout() {
  // The window is the timer's context, so the call is dropped if the window is deleted first.
  if (g.controls.window) QTimer::singleShot(0, g.controls.window, [] { LayoutMainWindow(); });
}

int ClientHeight() {
  const settings::AppSettings& s = S();
  return std::max(kClientHeight, s.MenuBarHeight + s.ToolBarHeight + s.StatusBarHeight + 40 + kPanelContentHeight);
}

// What the window holds is disabled, not the window itself: Qt would
// disable the dialogs it owns along with it.
void DisableMainWindow() {
  MainWindowControls& c = g.controls;
  if (!c.window) return;
  g.disabled = true;
  for (QWidget* part : {static_cast<QWidget*>(c.mainMenu), static_cast<QWidget*>(c.mainToolBar),
                        c.window->centralWidget(), static_cast<QWidget*>(c.statusBar)})
    if (part) part->setEnabled(false);
  // Shortcuts sit on the window itself, so the actions must be disabled too or F5 and the others
  // would still fire.
  for (auto& [command, action] : g.actions) action->setEnabled(false);
}

void EnableMainWindow() {
  MainWindowControls& c = g.controls;
  if (!c.window) return;
  g.disabled = false;
  for (auto& [command, action] : g.actions) action->setEnabled(true);
  for (QWidget* part : {static_cast<QWidget*>(c.mainMenu), static_cast<QWidget*>(c.mainToolBar),
                        c.window->centralWidget(), static_cast<QWidget*>(c.statusBar)})
    if (part) part->setEnabled(true);
  c.window->raise();
  c.window->activateWindow();
  // A quit requested while disabled runs only now, after the window is usable again.
  if (g.quitPending) Quit();
}

bool MainWindowEnabled() { return g.controls.window && !g.disabled; }

void QuitWhenEnabled() {
  if (!g.controls.window || !g.disabled) Quit();
  else g.quitPending = true;
}

// Builds the menu bar and can run again on a shown window. The existing actions are reused, and
// the measured bar height feeds ClientHeight.
void BuildMenus() {
  MainWindowControls& c = g.controls;
  UpdateActionIcons();
  auto* bar = new QMenuBar(c.window);
  for (const MenuRow& row : kMenus) {
    // The leading "&" makes the title's first character its mnemonic, since MenuText already
    // doubled any "&" in the text.
    QMenu* menu = bar->addMenu("&" + MenuText(row.titleKey));
    for (int entry : row.entries) {
      if (entry == kSeparator) menu->addSeparator();
      else menu->addAction(g.actions.at(entry));
    }
  }
  bar->setEnabled(!g.disabled);  // rebuilt while a dialog is open, it stays disabled
  c.window->setMenuBar(bar);  // the window deletes the previous bar
  bar->show();                // built again on a shown window, it must show itself
  c.mainMenu = bar;
  S().MenuBarHeight = bar->sizeHint().height();
  // In the first build the panel does not exist yet, and BuildMainWindow applies the limits itself
  // at the end.
  if (c.contentPanel) ApplySizeLimits();
}

void SetToolBarIconSize(QToolBar* bar, int size) {
  bar->setIconSize(QSize(size, size));
  bar->adjustSize();
}

// Rebuilds the main tool bar in place. Its actions survive deleting the old bar because the window
// owns them.
void BuildMainToolBar() {
  MainWindowControls& c = g.controls;
  if (c.mainToolBar) {
    c.window->removeToolBar(c.mainToolBar);
    delete c.mainToolBar;
  }
  UpdateActionIcons();
  auto* bar = new QToolBar(c.window);
  bar->setObjectName("MainToolBar");
  bar->setMovable(false);
  bar->setFloatable(false);
  // Hides the bar's view action so no menu can hide the bar.
  bar->toggleViewAction()->setVisible(false);
  SetToolBarIconSize(bar, IconPixelSize(S().UISize));
  for (int command : kToolBar) {
    if (command == kSeparator) bar->addSeparator();
    else bar->addAction(g.actions.at(command));
  }
  NameToolButtons(bar);
  bar->setEnabled(!g.disabled);
  c.window->addToolBar(Qt::TopToolBarArea, bar);
  bar->show();
  c.mainToolBar = bar;
  S().ToolBarHeight = bar->sizeHint().height();
  if (c.contentPanel) {
    ApplySizeLimits();
    // The notice label sits 70 pixels plus the tool-bar height above the client bottom: 260 - 70 -
    // 40 = 150 for a 40-pixel bar.
    c.noticeLabel->move(10, ClientHeight() - 70 - S().ToolBarHeight);
  }
}

void BuildFieldToolBars() {
  MainWindowControls& c = g.controls;
  // 146 pixels in from the right edge: 364 at the 510 minimum. The fields end at w - 150, so each
  // button starts 4 pixels past its field.
  const int x = c.window->width() > 0 ? c.window->width() - 146 : kMinimumWidth - 146;
  for (const FieldToolBarRow& row : kFieldToolBars) {
    // A reference to the member, so the new bar is stored in the controls. It is nullptr on the
    // first build, which delete accepts.
    QToolBar*& bar = c.*row.bar;
    delete bar;
    bar = new QToolBar(c.contentPanel);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(16, 16));
    bar->setContentsMargins(0, 0, 0, 0);
    bar->layout()->setContentsMargins(0, 0, 0, 0);
    bar->layout()->setSpacing(0);
    bar->setStyleSheet("QToolBar { border: 0px; padding: 0px; margin: 0px; }");
    QAction* action = g.actions.at(row.command);
    bar->addAction(action);
    if (QWidget* button = bar->widgetForAction(action)) {
      // Reached with Tab like the field beside it.
      button->setFocusPolicy(Qt::TabFocus);
      button->setAccessibleName(action->toolTip());
    }
    bar->setGeometry(x, row.y, kFieldToolBarSize, kFieldToolBarSize);
    bar->show();
  }
  // The buttons are new widgets, so the Tab chain must be linked again.
  SetFocusOrder();
}

// Needs the convert button and both lists to exist. Items added to the lists later get their icons
// when they are filled.
void RefreshControlImages() {
  MainWindowControls& c = g.controls;
  QImage convert = Picture(ButtonPictures, "Convert");
  c.convertButton->setIcon(QIcon(QPixmap::fromImage(convert)));
  // A theme's picture may be larger than the button's face; it is drawn smaller then.
  const QSize face(kConvertButtonSize - 4, kConvertButtonSize - 4);
  // A 128x128 picture is drawn at 96x96 and a 48x48 picture at its own size. Without a picture the
  // size falls back to 64.
  c.convertButton->setIconSize(convert.isNull() ? QSize(64, 64) : convert.size().boundedTo(face));
  // The convert picture becomes the window icon only when the application has none.
  if (!convert.isNull() && QApplication::windowIcon().isNull())
    c.window->setWindowIcon(QIcon(QPixmap::fromImage(convert)));
  QIcon folder(PixmapAt(Picture(MenuIcons, "FavFolder"), 16));
  for (int i = 0; i < c.outputFolderList->count(); ++i) c.outputFolderList->setItemIcon(i, folder);
  QIcon format(PixmapAt(Picture(MenuIcons, "New"), 16));
  for (int i = 0; i < c.outputFormatList->count(); ++i) c.outputFormatList->setItemIcon(i, format);
}

void LayoutMainWindow() {
  MainWindowControls& c = g.controls;
  if (!c.window || !c.contentPanel) return;
  const settings::AppSettings& s = S();
  const int w = c.window->width();
  // h is the window height without the menu bar, the same measure StoreWindowGeometry keeps as
  // WindowHeight.
  const int h = c.window->height() - (c.mainMenu ? c.mainMenu->height() : s.MenuBarHeight);
  // The panel sits right under the tool bar, where the central area starts.
  c.contentPanel->setGeometry(0, s.LayoutTopOffset, w,
                              h - s.MenuBarHeight - s.ToolBarHeight - s.StatusBarHeight - 40);
  for (QWidget* field : {static_cast<QWidget*>(c.inputFileField), static_cast<QWidget*>(c.outputFolderList),
                         static_cast<QWidget*>(c.outputFormatList)})
    field->resize(w - 160, field->height());
  for (const FieldToolBarRow& row : kFieldToolBars)
    if (QToolBar* bar = c.*row.bar) bar->setGeometry(w - 146, row.y, kFieldToolBarSize, kFieldToolBarSize);
  c.convertButton->move(w - 110, c.convertButton->y());
  c.window->update();
}

void FillOutputFormatList(QComboBox* list, bool withDescription) {
  list->clear();
  QIcon icon(PixmapAt(Picture(MenuIcons, "New"), 16));
  int position = 0;
  // position counts the empty slots too, so each item's data is its index in OutputExtensions. For
  // {"png", "", "bmp"} the items are PNG with 0 and BMP with 2.
  for (std::string_view extension : app::OutputExtensions) {
    if (!extension.empty()) {
      std::string text = platform::UpperAscii(extension);
      if (withDescription) {
        const engine::OutputFormat* format = engine::FindFormatOptions(extension);
        // An extension with no format entry shows as, for example, "PNG ()".
        text += " (" + std::string(format ? format->description : std::string_view()) + ")";
      }
      list->addItem(icon, QString::fromStdString(text), position);
    }
    ++position;
  }
  int selected = 0;
  for (int i = 0; i < list->count(); ++i) {
    size_t at = static_cast<size_t>(list->itemData(i).toInt());
    // Exact comparison with the stored format. With no match the first item is chosen, and an
    // empty list shows nothing.
    if (app::OutputExtensions[at] == S().OutputFormat) {
      selected = i;
      break;
    }
  }
  list->setCurrentIndex(list->count() > 0 ? selected : -1);
}

void FillOutputFolderList() {
  QComboBox* list = g.controls.outputFolderList;
  // With an empty history the list is left as it is, including the blank item that
  // FinishMainWindow adds.
  if (!list || S().RecentOutFolders.empty()) return;
  list->clear();
  QIcon icon(PixmapAt(Picture(MenuIcons, "FavFolder"), 16));
  int selected = 0;
  for (int i = 0; i < S().OutFoldersNumber; ++i) {
    std::string e = RecentOutputFolder(i);
    if (e.empty()) continue;
    list->addItem(icon, QString::fromStdString(e));
    // The item that matches the context's output folder is selected; with no match, the first item
    // is.
    if (e == engine::g_context.OutputFolder) selected = list->count() - 1;
  }
  list->setCurrentIndex(selected);
}

void NewSession() {
  MainWindowControls& c = g.controls;
  FillOutputFolderList();
  engine::ResetConversionState();
  c.inputFileField->clear();
  // Clears the choice that FillOutputFolderList just made, so no folder is shown and
  // InputFileAdded can propose the input's folder.
  c.outputFolderList->setCurrentIndex(-1);
  SetStatusText(text::LangText("General", "Ready"));
  c.inputFileField->setFocus();
}

// Order matters here: actions come before menus and tool bars, and those bars and the status bar
// record their heights before ClientHeight and ApplySizeLimits use them.
void BuildMainWindow() {
  settings::AppSettings& s = S();
  MainWindowControls& c = g.controls;
  auto* window = new MainWindow();
  c.window = window;
  window->setWindowTitle(QString::fromStdString(app::TitleWithVersion()));
  window->setFont(FittingFont());
  // The tool bars are not the user's to hide.
  window->setContextMenuPolicy(Qt::PreventContextMenu);
  window->setAcceptDrops(true);
  CreateActions();
  BuildMenus();
  BuildMainToolBar();

  c.statusBar = new QStatusBar(window);
  c.statusText = new QLabel(c.statusBar);
  c.statusBar->addWidget(c.statusText, 1);
  window->setStatusBar(c.statusBar);
  SetStatusText("");
  s.StatusBarHeight = c.statusBar->sizeHint().height();

  auto* client = new QWidget(window);
  window->setCentralWidget(client);
  s.LayoutTopOffset = 0;
  const int width = std::max<int>(kMinimumWidth, s.WindowWidth);
  c.contentPanel = new QWidget(client);
  // The stored height minus 130 pixels. LayoutMainWindow replaces it once the window is laid out.
  c.contentPanel->setGeometry(0, s.LayoutTopOffset, width, s.WindowHeight - 130);
  c.inputFileLabel = MakeLabel(c.contentPanel, "Input File", {10, 5, 350, 20});
  c.inputFileField = new QLineEdit(c.contentPanel);
  c.inputFileField->setGeometry(10, 20, 350, 20);
  c.inputFileField->setAccessibleName(c.inputFileLabel->text());
  // A file dropped on the field goes to the window, not into the text.
  c.inputFileField->setAcceptDrops(false);
  c.inputFileLabel->setBuddy(c.inputFileField);
  // Needs the panel. The lists do not exist yet, so its SetFocusOrder skips them until the call
  // further down.
  BuildFieldToolBars();
  s.LayoutRowHeight = kRowHeight;
  const int row = s.LayoutRowHeight;
  // With a row of 30, the labels sit at 45 and 85 and the lists at 60 and 100.
  c.outputFolderLabel = MakeLabel(c.contentPanel, "Output Folder", {10, row + 15, 350, 20});
  c.outputFolderList = MakeList(c.contentPanel, c.outputFolderLabel, {10, row + 30, 350, 21});
  c.outputFormatLabel = MakeLabel(c.contentPanel, "Output Format", {10, row + 55, 350, 20});
  c.outputFormatList = MakeList(c.contentPanel, c.outputFormatLabel, {10, row + 70, 350, 21});
  c.convertButton = new QPushButton(c.contentPanel);
  c.convertButton->setGeometry(400, 20, kConvertButtonSize, kConvertButtonSize);
  c.convertButton->setToolTip(Text("General", "Convert"));
  c.convertButton->setAccessibleName(c.convertButton->toolTip());
  // Dropped files are the window's, wherever they land.
  for (QWidget* control : c.contentPanel->findChildren<QWidget*>()) control->setAcceptDrops(false);

  c.noticeLabel = new QLabel(QString::fromStdString(app::CompanyNotice()), client);
  c.noticeLabel->setGeometry(10, ClientHeight() - 70 - s.ToolBarHeight, 350, 20);

  // The control table: only the user's own choices act, not the program's fills.
  QObject::connect(c.outputFolderList, &QComboBox::textActivated, window,
                   [](const QString& text) { engine::g_context.OutputFolder = text.toStdString(); });
  QObject::connect(c.outputFormatList, qOverload<int>(&QComboBox::activated), window, [](int index) {
    size_t at = static_cast<size_t>(g.controls.outputFormatList->itemData(index).toInt());
    // The item data is mapped back to the extension, with a bounds check on the stored position.
    if (at < app::OutputExtensions.size()) S().OutputFormat = std::string(app::OutputExtensions[at]);
  });
  QObject::connect(c.convertButton, &QPushButton::clicked, window, [] { StartConversion(); });

  RefreshControlImages();
  SetFocusOrder();
  // Removed again in DestroyMainWindow before the controls are deleted.
  engine::SetInputFileAddedHook(&InputFileAdded);

  ApplySizeLimits();
  window->resize(width, s.MenuBarHeight + ClientHeight());
  window->move(ReachablePosition(s.X, s.Y, width));
}

// Second phase after BuildMainWindow. It enables layout before show, so the first resize lays the
// window out.
void FinishMainWindow() {
  MainWindowControls& c = g.controls;
  // The format catalogues are built-in tables; the network is started by the
  // update check when it runs.
  g.layoutBound = true;
  if (S().IsMaximized == 1) c.window->setWindowState(c.window->windowState() | Qt::WindowMaximized);
  // A blank item keeps the list from being empty while there is no history.
  if (S().RecentOutFolders.empty()) c.outputFolderList->addItem(QString());
  FillOutputFormatList(c.outputFormatList, true);
  NewSession();
  c.window->show();
  PostLayout();
  // The update check is skipped in snapshot run mode.
  if (engine::g_context.RunMode != engine::kSnapshotRunMode) AutoUpdateCheck();
}

void StoreWindowGeometry() {
  QMainWindow* w = g.controls.window;
  if (!w) return;
  settings::AppSettings& s = S();
  // A minimised window changes nothing. A maximised one only sets the flag and keeps the last
  // normal geometry.
  if (w->isMinimized()) return;
  if (w->isMaximized()) {
    s.IsMaximized = 1;
    return;
  }
  s.IsMaximized = 0;
  s.WindowWidth = w->width();
  // Stored without the menu bar, the same measure LayoutMainWindow uses for h.
  s.WindowHeight = w->height() - (g.controls.mainMenu ? g.controls.mainMenu->height() : s.MenuBarHeight);
  s.X = w->x();
  s.Y = w->y();
}

void DestroyMainWindow() {
  // The hook is cleared first, so the engine cannot call InputFileAdded on deleted controls.
  engine::SetInputFileAddedHook({});
  delete g.controls.window;
  // The window's deletion took its children and actions with it. The reset returns every pointer
  // to nullptr and every flag, including quitPending, to false.
  g = WindowState{};
}

}  // namespace tq::gui
