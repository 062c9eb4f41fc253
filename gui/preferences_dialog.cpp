/*
 * Builds the Preferences dialog and handles opening, accepting and resetting it. The constructor
 * stacks one page per section beside a tree of section names, in the same order, so a tree row
 * index is also a page index. Each page works on the shared settings object; OK asks every page to
 * store back into it before saving. OK and Defaults both end in ApplyAppearanceChanges. That
 * function reads the AppearanceChange flag of the shared conversion context, calls the main-window
 * hooks held by MainWindowCalls, and then clears the flag. OpenPreferences reuses an open dialog
 * and keeps the main window disabled until the dialog finishes.
 */
#include "gui/preferences_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

#include "engine/conversion_context.h"
#include "gui/desktop.h"
#include "gui/main_window.h"
#include "gui/preferences_requesters.h"
#include "gui/preferences_sections.h"
#include "gui/themes.h"
#include "settings/config_file.h"
#include "settings/defaults.h"
#include "text/text_table.h"

namespace tq::gui {
namespace {

using S = settings::AppSettings;

// A guarded pointer: it turns null when the dialog is deleted on close, which is how
// OpenPreferences and ActivePreferences tell whether a dialog is open.
QPointer<PreferencesDialog> g_dialog;

QString DialogText(std::string_view key) { return QString::fromStdString(text::LangText("Dialog", key)); }

// The object name is the untranslated key, so the button can be found whatever the language.
// Auto-default is off so that focus alone never makes a button the Enter target, leaving that role
// to OK.
QPushButton* Button(QWidget* parent, std::string_view key, int x) {
  auto* button = new QPushButton(DialogText(key), parent);
  button->setGeometry(x, 315, 80, 25);
  button->setObjectName(QString::fromUtf8(key.data(), static_cast<int>(key.size())));
  button->setAutoDefault(false);
  return button;
}

}  // namespace

PreferencesDialog::PreferencesDialog(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("Preferences"));
  setWindowTitle(PrefText("Title"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(600, 350);
  S& s = settings::g_settings;

  sections_ = new QTreeWidget(this);
  sections_->setGeometry(10, 10, 120, 295);
  sections_->setHeaderHidden(true);
  sections_->setRootIsDecorated(false);
  sections_->setObjectName(QStringLiteral("Sections"));
  sections_->setAccessibleName(PrefText("Title"));

  auto* strip = new QFrame(this);
  strip->setGeometry(140, 10, 450, 30);
  strip->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  strip->setLineWidth(1);
  strip->setAutoFillBackground(true);
  QPalette white = strip->palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, Qt::black);
  strip->setPalette(white);
  heading_ = new QLabel(this);
  heading_->setGeometry(150, 17, 330, 20);
  heading_->setObjectName(QStringLiteral("Heading"));
  heading_->setAutoFillBackground(true);
  heading_->setPalette(white);
  // The dialog font of the desktop, larger and bold.
  QFont font(QApplication::font().family(), 10, QFont::Bold);
  heading_->setFont(font);

  panels_ = new QStackedWidget(this);
  panels_->setGeometry(140, 50, 450, 255);
  // interface_ and output_ are assigned inside the list, so the typed pointers and the vector
  // refer to the same pages. The order here fixes each section's index; Output, for example, is
  // index 3.
  pages_ = {new GeneralPage(panels_, s),   interface_ = new InterfacePage(panels_, s),
            new InputPage(panels_, s),     output_ = new OutputPage(panels_, s),
            new TransformPage(panels_, s), new AdjustmentPage(panels_, s),
            new FramePage(panels_, s),     new WatermarkPage(panels_, s),
            new AdvancedPage(panels_, s)};
  for (size_t i = 0; i < pages_.size(); ++i) {
    panels_->addWidget(pages_[i]);
    // Each item is a top-level item added in page order, so topLevelItem(i) names pages_[i]; its
    // text is the translated page object name.
    auto* item = new QTreeWidgetItem(sections_, {PrefText(pages_[i]->objectName().toStdString())});
    (void)item;
  }

  QPushButton* defaults = Button(this, "Defaults", 10);
  QPushButton* ok = Button(this, "OK", 420);
  QPushButton* cancel = Button(this, "Cancel", 510);
  ok->setDefault(true);
  connect(defaults, &QPushButton::clicked, this, &PreferencesDialog::Defaults);
  connect(ok, &QPushButton::clicked, this, &PreferencesDialog::Ok);
  // Escape and the close box reject the dialog as Cancel does.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  // A null current item maps to -1, which ShowSection ignores.
  connect(sections_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item) { ShowSection(item ? sections_->indexOfTopLevelItem(item) : -1); });
  engine::ConversionContext& c = engine::g_context;
  // The start section is used once and then reset to 0, so the next opening starts at the first
  // section unless something sets it again. ShowSection is also called directly, so the heading is
  // set even if selecting the row emits no change.
  int start = c.PreferencesStartSection;
  if (start >= 0 && start < static_cast<int>(pages_.size())) sections_->setCurrentItem(sections_->topLevelItem(start));
  ShowSection(start);
  c.PreferencesStartSection = 0;
}

void PreferencesDialog::ShowSection(int index) {
  if (index < 0 || index >= static_cast<int>(pages_.size())) return;
  heading_->setText(PrefText(pages_[static_cast<size_t>(index)]->objectName().toStdString()));
  panels_->setCurrentIndex(index);
}

int PreferencesDialog::CurrentSection() const { return panels_->currentIndex(); }

// Returns nullptr for any index outside 0 to pages_.size()-1.
SectionPage* PreferencesDialog::page(int index) const {
  return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[static_cast<size_t>(index)] : nullptr;
}

// Every page stores before the single save, so the saved file holds the values of all pages. The
// format index is read from the Output page before accept() closes the dialog.
void PreferencesDialog::Ok() {
  S& s = settings::g_settings;
  for (SectionPage* page : pages_) page->Store(s);
  settings::SaveSettings(s);
  ApplyAppearanceChanges(output_->SelectedIndex());
  accept();
}

// Declining the request changes nothing. Otherwise the settings themselves are reset, saved and
// the dialog accepted; the page controls are not read.
void PreferencesDialog::Defaults() {
  if (!Requesters().askResetDefaults(this)) return;
  S& s = settings::g_settings;
  // What the main window shows now is what the stored theme and size made
  // of it, whatever the lists were changed to meanwhile.
  const std::string theme = s.UITheme;
  const int size = s.UISize;
  settings::SetDefaultSettings(0, s);
  engine::ConversionContext& c = engine::g_context;
  // The theme check comes second, so a changed theme (1) overrides a changed size (2); that path
  // reloads everything the size path does. With both changed, the flag ends as 1.
  if (size != s.UISize) c.AppearanceChange = 2;
  if (theme != s.UITheme) c.AppearanceChange = 1;
  settings::SaveSettings(s);
  ApplyAppearanceChanges(output_->SelectedIndex());
  accept();
}

PreferencesDialog* ActivePreferences() { return g_dialog.data(); }

// A function-local static, so tests can replace single hooks before ApplyAppearanceChanges reads
// them; by default the hooks are the main window's own functions.
AppearanceCalls& MainWindowCalls() {
  static AppearanceCalls calls{LoadThemeImages,      BuildMenus, BuildMainToolBar,
                               RefreshControlImages, PostLayout, FillOutputFolderList};
  return calls;
}

void ApplyAppearanceChanges(int outputFormatIndex) {
  engine::ConversionContext& c = engine::g_context;
  AppearanceCalls& calls = MainWindowCalls();
  // Clearing the flag inside the first branch keeps the second branch from also running in the
  // same call.
  if (c.AppearanceChange == 2) {
    calls.loadThemeImages(false, false, true);
    calls.buildMainToolBar();
    calls.postLayout();
    c.AppearanceChange = 0;
  }
  if (c.AppearanceChange == 1) {
    calls.loadThemeImages(true, true, true);
    calls.buildMenus();
    calls.buildMainToolBar();
    calls.refreshControlImages();
    calls.postLayout();
    c.AppearanceChange = 0;
  }
  // Either main-window control may be null, in which case its step is skipped.
  const MainWindowControls& main = MainControls();
  if (main.outputFormatList) main.outputFormatList->setCurrentIndex(outputFormatIndex);
  // The folder list is refilled only when its entry count differs from the kept number, for
  // example 10 entries shown while OutFoldersNumber is now 5.
  if (main.outputFolderList && main.outputFolderList->count() != settings::g_settings.OutFoldersNumber)
    calls.fillOutputFolderList();
}

// A second request brings the open dialog to the front instead of building another one.
void OpenPreferences() {
  if (g_dialog) {
    g_dialog->raise();
    g_dialog->activateWindow();
    return;
  }
  // Owned by the main window, which disables what it holds rather than
  // itself, so the dialog stays enabled.
  QWidget* main = MainWindowWidget();
  auto* dialog = new PreferencesDialog(main);
  // The dialog is freed when it closes, and that also turns g_dialog null.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  g_dialog = dialog;
  // Centres the dialog over the main window's frame; without a main window it stays where the
  // system places it.
  if (main) dialog->move(main->frameGeometry().center() - dialog->rect().center());
  // finished fires for OK, Defaults, Cancel, Escape and the close box alike, so every way out
  // enables the main window again.
  QObject::connect(dialog, &QDialog::finished, dialog, [] { EnableMainWindow(); });
  dialog->show();
  // The main window is disabled only after the dialog is shown; then activation and focus go to
  // the section list, so the keyboard starts there.
  DisableMainWindow();
  dialog->activateWindow();
  dialog->sectionList()->setFocus();
}

}  // namespace tq::gui
