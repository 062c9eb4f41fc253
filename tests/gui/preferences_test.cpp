// The Preferences dialog on the offscreen platform: every row's initial value,
// the round trip through OK, the show/hide/enable rules, the slider and spin
// pairs, the colour and font lists, Defaults, Cancel and what OK asks of the
// main window.
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <set>

#include "engine/conversion_context.h"
#include "gui/desktop.h"
#include "gui/main_window.h"
#include "gui/preferences_colors.h"
#include "gui/preferences_dialog.h"
#include "gui/preferences_requesters.h"
#include "gui/preferences_rows.h"
#include "gui/preferences_sections.h"
#include "gui/themes.h"
#include "settings/config_file.h"
#include "settings/defaults.h"
#include "settings/settings_table.h"
#include "tests/gui/gui_test_support.h"
#include "text/text_table.h"

using namespace tq;
using S = settings::AppSettings;
using tq::gui::PreferencesDialog;

namespace {

// Answers the requesters would have given, and what they were asked.
struct FakeRequesters {
  // Answer given to the reset question that Defaults asks; true lets the reset go ahead, false
  // keeps the dialog and its edits.
  bool yes = false;
  // Counts how often the reset question was asked, so defaultsAnsweredNo can check it was asked
  // exactly once.
  int resetQuestions = 0;
  // Colour the colour requester returns; std::nullopt stands for a cancelled requester, which must
  // leave fields and lists unchanged.
  std::optional<QColor> colour;
  // Colour the dialog passed to the colour requester as its starting value, e.g. 0x123456 when the
  // field held "123456".
  QColor colourAskedWith;
  // Font the font requester returns; std::nullopt stands for a cancelled requester.
  std::optional<QFont> font;
  // Font the dialog passed as the requester's starting value; fontPicks checks its family and
  // point size.
  QFont fontAskedWith;
  // Path the file requester returns; an empty string is treated as cancelled, leaving the field as
  // it was.
  QString file;
  // Title and starting path the file requester was called with; the starting path arrives trimmed
  // of blanks.
  QString fileTitle, fileInitial;
  // Filter in the pipe-separated "name|patterns|name|patterns" form the dialog builds, before any
  // conversion for Qt.
  std::string fileFilter;
};
// Global because the requester lambdas installed in initTestCase capture nothing; init resets it
// before every test.
FakeRequesters g_fake;

// How often OK and Defaults reached into the main window.
struct Calls {
  // Counted only when buttons, menu icons and tool-bar icons are all requested together.
  int themeLoads = 0;     // every catalogue
  // Counted when only the tool-bar icons are requested, as for a change of icon size alone.
  int iconLoads = 0;      // the tool-bar icons alone
  // Any other mix of flags; appearanceChanges expects none.
  int otherLoads = 0;
  // Counts of rebuilds the main window performed; refreshes track menus and layouts track tool
  // bars in appearanceChanges.
  int menus = 0, toolBars = 0, refreshes = 0, layouts = 0, folderFills = 0;
  // Copied from the live settings before the real load runs, so it shows what OK had stored at
  // that moment.
  std::string themeAtLoad;  // UI Theme as the dialog stored it
};
// Reset by init, so each test counts only the calls it caused.
Calls g_calls;

// Reduces any row control to comparable text; "<missing>" marks a name no child carries, so a
// wrong name fails the comparison instead of crashing.
QString Shown(QWidget* w) {
  if (!w) return QStringLiteral("<missing>");
  // An index below zero means the stored value matched no entry, which
  // okStoresTheDocumentedDerivedValues expects for out-of-range values.
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentIndex() < 0 ? QStringLiteral("<none>") : c->currentText();
  // Check boxes read as "1" or "0", matching how their settings are written in Sample.
  if (auto* b = qobject_cast<QCheckBox*>(w)) return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
  // Covers QSpinBox and QDateTimeEdit alike; the displayed text includes formatting such as the
  // two decimals of gamma.
  if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) return s->text();
  // Sliders have no text, so their integer position is returned, e.g. 220 for a gamma of 2.20.
  if (auto* s = qobject_cast<QSlider*>(w)) return QString::number(s->value());
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  // Any other widget type yields "<unknown>", which no expected value uses.
  return QStringLiteral("<unknown>");
}

// Joins every entry's text with '|', e.g. "Black|White|Color #123456", so a whole list compares in
// one QCOMPARE.
QString Entries(QComboBox* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
  return texts.join('|');
}

// Returns an empty array when the file cannot be opened, which lets callers detect a missing or
// unwritten file.
QByteArray ReadFile(const std::string& path) {
  QFile f(QString::fromStdString(path));
  // Reads the whole file as raw bytes so byte-for-byte comparisons catch any change in spacing or
  // order.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Settings unlike the defaults everywhere a row shows them.
void Sample(S& s) {
  // Starts from the defaults so every field not set below has a known value.
  settings::SetDefaultSettings(0, s);
  // The list does not offer "de": the dialog shows English and OK stores "en".
  s.Language = "de";
  // Index 4 of the update range list: "Every 6 months".
  s.UpdateRange = 4;
  s.SaveWindowPosition = 0;
  // Key of the theme whose display name is "Flat Icons" in the themes init installs.
  s.UITheme = "flat";
  // Entry 0 of Small|Medium|Large.
  s.UISize = 0;
  // Picks "RGB 32-bit" in the DDS list; the three frame-loading values map to First, Last and
  // Random.
  s.DDSLoadAs = 2;
  s.GIFFrameLoading = 1;
  s.ICOFrameLoading = 3;
  s.TIFFFrameLoading = 4;
  // Entry 2 of the raw modes list, "RGB 16-bit", one of the modes that enable the size rows.
  s.RAWLoadAs = 2;
  s.RAWHeaderSize = 12;
  s.RAWImageWidth = 640;
  s.RAWImageHeight = 480;
  s.RAWToneMapping = 3;
  // A depth the BMP list offers, so it is selected rather than left with no entry.
  s.BMPBPP = 24;
  s.BMPCompression = 1;
  s.BMPColorTable = 1;
  s.EXRBPP = 96;
  s.EXRCompression = 2;
  s.JPGBPP = 8;
  // The quality spin box and its slider both show 80.
  s.JPGQuality = 80;
  s.JPGChroma = 2;
  s.JPGSaveAs = 3;
  s.PNGBPP = 48;
  s.PNGCompression = 3;
  s.PNGInterlaced = 1;
  s.TGACompression = 1;
  s.TIFFCompression = 6;
  s.TIFFColorModel = 1;
  s.DoImageRotation = 1;
  s.ImageRotationType = 1;
  s.TransformImageRotation = 90;
  // Lower-case hex; the field shows it upper-cased as "FF8000".
  s.ImageRotationBackColor = "ff8000";
  s.DoImageResize = 1;
  // With ImageWidthUnit 1 the width reads as 50 percent; the height stays in pixels.
  s.ImageWidth = 50;
  s.ImageWidthUnit = 1;
  s.ImageHeight = 600;
  s.KeepAspectRatio = 0;
  s.ImageResizeType = 1;
  s.ImageResizeAlgorithm = 5;
  s.DoImageFlipHorizontal = 1;
  s.DoImageFlipVertical = 1;
  s.DoImageColorCorrection = 1;
  // The spin box shows -100 while its slider shows 0, the slider running 100 above the value.
  s.ImageBrightness = -100;
  // Contrast 25 puts its slider at 125 by the same offset of 100.
  s.ImageContrast = 25;
  // Gamma is shown in hundredths: text "2.20", slider 220.
  s.ImageGamma = 2.2f;
  s.ImageInvert = 1;
  s.DoImageGreyscale = 1;
  s.DoImageThreshold = 1;
  s.ImageThreshold = 128;
  s.DoFrame = 1;
  s.SolidLeft = 1;
  s.SolidRight = 2;
  s.SolidTop = 3;
  s.SolidBottom = 4;
  s.SolidLeftColor = "0000FF";
  s.SolidRightColor = "00ff00";
  // Only five hex digits; the field shows "000000", black.
  s.SolidTopColor = "12345";
  s.SolidBottomColor = "C0C0C0";
  s.SolidOpacity = 128;
  s.DoWatermark = 1;
  s.WatermarkText = "Hello %eol% world";
  // Three fonts; the lower-case "verdana" below selects the "Verdana" entry.
  s.WatermarkFonts = "Arial,Verdana,DejaVu Sans";
  s.WatermarkFont = "verdana";
  s.FontSize = 20;
  s.FontLeading = 3;
  // Blanks around entries are trimmed, giving Black|White|Color #123456.
  s.FontColors = "000000, ffffff ,123456";
  // Matches the third entry, shown as "Color #123456" because it has no name.
  s.FontColor = "123456";
  s.FontStyle = 3;
  s.FontEffect = 2;
  s.TextAntialiasing = 1;
  s.TextAlignment = 1;
  s.TextPadding = 5;
  s.TextOpacity = 200;
  // BackColor below matches the second entry, shown by its name "Lime".
  s.BackColors = "FF0000,00FF00";
  s.BackColor = "00ff00";
  s.BackOpacity = 100;
  s.TextBoundary = 1;
  // Entry 4 of the nine positions, "Middle-Center"; ImagePosition 0 is "Top-Left".
  s.TextPosition = 4;
  s.TextXOffset = 7;
  s.TextYOffset = 9;
  s.TextRotation = 45;
  s.TextScale = 20;
  s.WatermarkImage = "/pictures/logo.png";
  s.ImageGreyscale = 1;
  s.ImageOpacity = 64;
  s.ImageBoundary = 1;
  s.ImagePosition = 0;
  s.ImageXOffset = 11;
  s.ImageYOffset = 12;
  s.WatermarkImageRotation = 270;
  s.ImageScale = 30;
  s.FilenameMask = "%filename%_%n%.%ext%";
  s.FileTimestamp = 2;
  // Seconds are not shown: the timestamp field displays year, month, day, hours and minutes only.
  s.CustomTimestamp = 1709214317;  // 2024-02-29 13:45:17
  // Entry 0 of the history options, "Clean on Exit".
  s.OutFoldersHistory = 0;
  s.OutFoldersNumber = 12;
  s.KeepSubfolders = 0;
}

// The sample as the dialog would store it, so that OK changes nothing.
void StoredSample(S& s) {
  // Builds Sample, then rewrites the fields the dialog would normalise, so that OK writes exactly
  // what is already stored.
  Sample(s);
  // The dialog stores "en" for a language its list lacks.
  s.Language = "en";
  // Upper case, as the colour fields store hex text.
  s.ImageRotationBackColor = "FF8000";
  s.SolidRightColor = "00FF00";
  // The five-digit sample becomes the black the field shows.
  s.SolidTopColor = "000000";
  s.BackColor = "00FF00";
  // The list's own spelling, which OK stores for a case-insensitive match.
  s.WatermarkFont = "Verdana";
}

}  // namespace

// Each test fills settings::g_settings, opens the dialog through Open, acts on controls found by
// object name and lets cleanup close whatever is still open.
class PreferencesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();

  void windowAndSections();
  void startSection();
  void initialValues_data();
  void initialValues();
  void listEntries_data();
  void listEntries();
  void noThemeShowsNone();
  void untouchedOkKeepsTheFile();
  void okStoresTheDocumentedDerivedValues();
  void colourCorrectionIsDerived_data();
  void colourCorrectionIsDerived();
  void rules_data();
  void rules();
  void sliderAndSpin_data();
  void sliderAndSpin();
  void colourHelpers();
  void colourButtonShowsAndStoresOnlyOnOk();
  void colourListPicks();
  void fontPicks();
  void emptyFontListTakesTheFont();
  void watermarkImagePicker();
  void cleanSingleLine_data();
  void cleanSingleLine();
  void defaultsAnsweredNo();
  void defaultsAnsweredYes();
  void cancelEscapeAndCloseDiscard_data();
  void cancelEscapeAndCloseDiscard();
  void appearanceChanges_data();
  void appearanceChanges();
  void folderHistoryFollowsTheKeptNumber_data();
  void folderHistoryFollowsTheKeptNumber();
  void everyControlHasAnAccessibleName();
  void keyboardReachesEveryControl();

 private:
  // Stores the start section in the shared context before opening, because the dialog reads it
  // from there.
  PreferencesDialog* Open(int startSection = 0);
  // Finds a control by object name anywhere in the dialog, across pages; returns null when no
  // dialog is open.
  QWidget* Control(const QString& name) const;
  // Clicks OK and processes events so work OK posts to the main window has run before checks.
  void Ok();

  // Private settings folder, so the test does not touch the user's own settings.
  test::TempDir home_;
  // Holds config.ini; every test points ConfigPath here and starts without the file.
  QTemporaryDir dir_;
  // Set by Open, cleared by cleanup.
  PreferencesDialog* dialog_ = nullptr;
};

void PreferencesTest::initTestCase() {
  QVERIFY(dir_.isValid());
  // Must run before StartDesktop, so the desktop starts with the private folder.
  test::UsePrivateSettingsFolder(home_);
  gui::StartDesktop();
  // The main window has to be exposed before dialogs open over it and before its enabled state is
  // checked.
  QVERIFY(QTest::qWaitForWindowExposed(gui::MainWindowWidget()));

  // The four requesters in order: reset question, colour, font and file; each records what it was
  // asked and returns the fake's canned answer.
  gui::Requesters() = {
      [](QWidget*) {
        ++g_fake.resetQuestions;
        return g_fake.yes;
      },
      [](QWidget*, const QColor& initial) {
        g_fake.colourAskedWith = initial;
        return g_fake.colour;
      },
      [](QWidget*, const QFont& initial) {
        g_fake.fontAskedWith = initial;
        return g_fake.font;
      },
      [](QWidget*, const QString& title, const QString& initial, const std::string& filter) {
        g_fake.fileTitle = title;
        g_fake.fileInitial = initial;
        g_fake.fileFilter = filter;
        return g_fake.file;
      }};

  // Count what reaches the main window, and let it happen.
  gui::AppearanceCalls& calls = gui::MainWindowCalls();
  // Each wrapper captures the original by value, counts, then forwards, so the main window still
  // really rebuilds itself.
  calls.loadThemeImages = [real = calls.loadThemeImages](bool buttons, bool menuIcons, bool toolBarIcons) {
    // Read before the real call, so it reflects what the dialog stored rather than anything the
    // load changes.
    g_calls.themeAtLoad = settings::g_settings.UITheme;
    if (buttons && menuIcons && toolBarIcons) ++g_calls.themeLoads;
    else if (!buttons && !menuIcons && toolBarIcons) ++g_calls.iconLoads;
    else ++g_calls.otherLoads;
    real(buttons, menuIcons, toolBarIcons);
  };
  calls.buildMenus = [real = calls.buildMenus] { ++g_calls.menus; real(); };
  calls.buildMainToolBar = [real = calls.buildMainToolBar] { ++g_calls.toolBars; real(); };
  calls.refreshControlImages = [real = calls.refreshControlImages] { ++g_calls.refreshes; real(); };
  calls.postLayout = [real = calls.postLayout] { ++g_calls.layouts; real(); };
  calls.fillOutputFolderList = [real = calls.fillOutputFolderList] { ++g_calls.folderFills; real(); };
}

// Destroys the main window once all tests have run.
void PreferencesTest::cleanupTestCase() { gui::DestroyMainWindow(); }

// Gives every test defaults, a fresh config path, the four fake themes, zeroed fakes and counters,
// and no pending appearance change or start section.
void PreferencesTest::init() {
  S& s = settings::g_settings;
  // Resetting replaces ConfigPath, so it is set again on the next line.
  settings::SetDefaultSettings(0, s);
  s.ConfigPath = dir_.filePath(QStringLiteral("config.ini")).toStdString();
  // Removing the file lets tests check whether OK or Defaults wrote it.
  QFile::remove(QString::fromStdString(s.ConfigPath));
  // "nameless" has no display name and must be left out; "Zen" starting with an upper-case letter
  // checks that sorting ignores case.
  gui::InstalledThemes = {{"handdrawn", "Hand-drawn"}, {"flat", "Flat Icons"}, {"Zen", "Zen"}, {"nameless", ""}};
  g_fake = FakeRequesters{};
  g_calls = Calls{};
  engine::g_context.AppearanceChange = 0;
  engine::g_context.PreferencesStartSection = 0;
}

void PreferencesTest::cleanup() {
  // Rejecting closes a dialog a test left open without storing anything.
  if (PreferencesDialog* open = gui::ActivePreferences()) open->reject();
  // The dialog is deleted later, so deferred deletes are flushed before checking that no dialog
  // remains active.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(!gui::ActivePreferences());
  dialog_ = nullptr;
}

PreferencesDialog* PreferencesTest::Open(int startSection) {
  // The context field is an 8-bit integer, hence the cast; the dialog resets it to 0 once used.
  engine::g_context.PreferencesStartSection = static_cast<std::int8_t>(startSection);
  gui::OpenPreferences();
  dialog_ = gui::ActivePreferences();
  return dialog_;
}

QWidget* PreferencesTest::Control(const QString& name) const {
  return dialog_ ? dialog_->findChild<QWidget*>(name) : nullptr;
}

void PreferencesTest::Ok() {
  // Found by object name; the dialog names its buttons after their captions.
  dialog_->findChild<QPushButton*>(QStringLiteral("OK"))->click();
  QCoreApplication::processEvents();
}

void PreferencesTest::windowAndSections() {
  PreferencesDialog* d = Open();
  QVERIFY(d);
  QCOMPARE(d->size(), QSize(600, 350));
  // Equal minimum and maximum sizes mean the window cannot be resized.
  QCOMPARE(d->minimumSize(), d->maximumSize());
  QCOMPARE(d->windowTitle(), QStringLiteral("Preferences..."));
  QVERIFY(!(d->windowFlags() & Qt::WindowMinMaxButtonsHint));
  QVERIFY(d->windowFlags() & Qt::WindowCloseButtonHint);
  // The main window is disabled while the dialog is open, and enabled again after Cancel at the
  // end.
  QVERIFY(!gui::MainWindowEnabled());
  QVERIFY(d->isEnabled());

  QTreeWidget* list = d->sectionList();
  QCOMPARE(list->geometry(), QRect(10, 10, 120, 295));
  QStringList names;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    names << list->topLevelItem(i)->text(0);
    // Sections have no children: the list is flat, nine entries long.
    QCOMPARE(list->topLevelItem(i)->childCount(), 0);
  }
  QCOMPARE(names.join(','), QStringLiteral("General,Interface,Input,Output,Transform,Adjustment,Frame,Watermark,Advanced"));
  QCOMPARE(d->heading()->geometry(), QRect(150, 17, 330, 20));
  QVERIFY(d->heading()->font().bold());
  QCOMPARE(d->heading()->font().pointSize(), 10);
  QCOMPARE(d->findChild<QStackedWidget*>()->geometry(), QRect(140, 50, 450, 255));
  QCOMPARE(d->findChild<QPushButton*>(QStringLiteral("Defaults"))->geometry(), QRect(10, 315, 80, 25));
  QCOMPARE(d->findChild<QPushButton*>(QStringLiteral("OK"))->geometry(), QRect(420, 315, 80, 25));
  QCOMPARE(d->findChild<QPushButton*>(QStringLiteral("Cancel"))->geometry(), QRect(510, 315, 80, 25));

  // The row grid: label column, control column, second column.
  QCOMPARE(Control(QStringLiteral("General/Update Range:label"))->geometry(), QRect(10, 43, 160, 20));
  QCOMPARE(Control(QStringLiteral("General/Update Range"))->geometry(), QRect(170, 40, 240, 21));
  // A slider row splits the control column: slider 170 pixels wide from x 170, spin box 70 wide
  // from x 340.
  QCOMPARE(Control(QStringLiteral("Adjustment/Image Contrast:slider"))->geometry(), QRect(170, 40, 170, 20));
  QCOMPARE(Control(QStringLiteral("Adjustment/Image Contrast"))->geometry(), QRect(340, 40, 70, 20));
  QCOMPARE(Control(QStringLiteral("Frame/Solid Top:unit"))->geometry(), QRect(340, 69, 70, 21));
  QCOMPARE(Control(QStringLiteral("Transform/Image Rotation Back Color:button"))->geometry(), QRect(170, 99, 44, 22));
  QCOMPARE(Control(QStringLiteral("Transform/Image Rotation Back Color"))->geometry(), QRect(220, 100, 190, 20));
  QCOMPARE(Control(QStringLiteral("Watermark/Font"))->geometry(), QRect(170, 40, 214, 21));
  QCOMPARE(Control(QStringLiteral("Watermark/Text"))->geometry(), QRect(170, 10, 240, 20));
  QCOMPARE(Control(QStringLiteral("Advanced/Custom Timestamp"))->geometry(), QRect(170, 70, 240, 21));
  // The Transform page content, 375 high, exceeds the 255-high page, so it scrolls.
  QCOMPARE(d->page(4)->findChild<QScrollArea*>()->widget()->size(), QSize(420, 375));
  // The Watermark page has two scroll areas, named "text" and "image", one per watermark kind.
  QCOMPARE(d->page(7)->findChild<QScrollArea*>(QStringLiteral("text"))->widget()->size(), QSize(420, 610));
  QCOMPARE(d->page(7)->findChild<QScrollArea*>(QStringLiteral("image"))->geometry(), QRect(0, 40, 450, 215));

  // Choosing a section shows its page and heading.
  list->setCurrentItem(list->topLevelItem(6));
  QCOMPARE(d->CurrentSection(), 6);
  QCOMPARE(d->heading()->text(), QStringLiteral("Frame"));

  d->findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
  QCoreApplication::processEvents();
  QVERIFY(gui::MainWindowEnabled());
}

// The output format options (command 8) open on Output; the menu entry
// (command 17) and every later opening on General.
void PreferencesTest::startSection() {
  // Command 8 sets the start section to Output before opening.
  gui::CommandAction(8)->trigger();
  PreferencesDialog* d = gui::ActivePreferences();
  QVERIFY(d);
  QCOMPARE(d->CurrentSection(), 3);
  QCOMPARE(d->heading()->text(), QStringLiteral("Output"));
  QCOMPARE(d->sectionList()->currentItem()->text(0), QStringLiteral("Output"));
  // The dialog has consumed the start section, so the next opening falls back to General.
  QCOMPARE(engine::g_context.PreferencesStartSection, 0);
  QVERIFY(!gui::MainWindowEnabled());
  d->reject();
  // The rejected dialog is deleted later; flushing lets the main window be enabled again before
  // the check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(gui::MainWindowEnabled());
  // Command 17 opens without setting a start section.
  gui::CommandAction(17)->trigger();
  d = gui::ActivePreferences();
  QVERIFY(d);
  QCOMPARE(d->CurrentSection(), 0);
  QCOMPARE(d->heading()->text(), QStringLiteral("General"));
}

void PreferencesTest::initialValues_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("shown");
  // Uses the control's object name as the row name, so a failure names the control.
  auto row = [](const char* control, const char* shown) { QTest::newRow(control) << QString(control) << QString::fromUtf8(shown); };
  row("General/Language", "English");
  row("General/Update Range", "Every 6 months");
  row("General/Save Window Position", "0");
  row("Interface/UI Theme", "Flat Icons");
  row("Interface/UI Size", "Small");
  // PCX is the only input format, so it is shown regardless of settings.
  row("Input/Format", "PCX");
  row("Input/DDS Load As", "RGB 32-bit");
  row("Input/GIF Frame Loading", "First");
  row("Input/ICO Frame Loading", "Last");
  row("Input/TIFF Frame Loading", "Random");
  row("Input/RAW Load As", "RGB 16-bit");
  row("Input/RAW Header Size", "12");
  row("Input/RAW Header Size:unit", "bytes");
  row("Input/RAW Image Width", "640");
  row("Input/RAW Image Height", "480");
  row("Input/RAW Image Height:unit", "pixels");
  row("Input/RAW Tone Mapping", "DR Reduction");
  row("Output/Format", "BMP");
  row("Output/BMP BPP", "24");
  row("Output/BMP Compression", "RLE");
  row("Output/BMP Color Table", "Exact");
  // DDS BPP is not set in Sample and shows its list's first entry.
  row("Output/DDS BPP", "Auto");
  row("Output/EXR BPP", "96");
  row("Output/EXR Compression", "PIZ Wavelet");
  row("Output/JPG BPP", "8");
  row("Output/JPG Quality", "80");
  row("Output/JPG Quality:slider", "80");
  row("Output/JPG Chroma", "Medium");
  row("Output/JPG Save As", "Progressive");
  row("Output/PNG BPP", "48");
  row("Output/PNG Compression", "ZLib Level 9");
  row("Output/PNG Interlaced", "1");
  row("Output/TGA Compression", "RLE");
  row("Output/TIFF Compression", "LZW");
  row("Output/TIFF Color Model", "CMYK");
  row("Fixed/Compression", "RLE");
  row("Transform/Do Image Rotation", "1");
  row("Transform/Image Rotation Type", "Advanced");
  row("Transform/Image Rotation", "90");
  row("Transform/Image Rotation:slider", "90");
  row("Transform/Image Rotation Back Color", "FF8000");
  row("Transform/Do Image Resize", "1");
  row("Transform/Image Width", "50");
  row("Transform/Image Width Unit", "percent");
  row("Transform/Image Height", "600");
  row("Transform/Image Height Unit", "pixels");
  row("Transform/Keep Aspect Ratio", "0");
  row("Transform/Image Resize Type", "Large Images");
  row("Transform/Image Resize Algorithm", "Lanczos");
  row("Transform/Do Image Flip Horizontal", "1");
  row("Transform/Do Image Flip Vertical", "1");
  row("Adjustment/Image Brightness", "-100");
  // Brightness -100 with its slider 100 above the value gives slider 0.
  row("Adjustment/Image Brightness:slider", "0");
  row("Adjustment/Image Contrast", "25");
  // Contrast 25 plus the offset of 100 gives 125.
  row("Adjustment/Image Contrast:slider", "125");
  row("Adjustment/Image Gamma", "2.20");
  // Gamma 2.2 is kept in hundredths: 220 on the slider, "2.20" as text.
  row("Adjustment/Image Gamma:slider", "220");
  row("Adjustment/Image Invert", "1");
  row("Adjustment/Do Image Greyscale", "1");
  row("Adjustment/Do Image Threshold", "1");
  row("Adjustment/Image Threshold", "128");
  row("Frame/Do Frame", "Solid Color");
  row("Frame/Solid Left", "1");
  row("Frame/Solid Right", "2");
  row("Frame/Solid Top", "3");
  row("Frame/Solid Bottom", "4");
  row("Frame/Solid Left Color", "0000FF");
  row("Frame/Solid Right Color", "00FF00");
  // Five digits do not make a colour; the field falls back to black.
  row("Frame/Solid Top Color", "000000");  // five characters: black
  row("Frame/Solid Bottom Color", "C0C0C0");
  row("Frame/Solid Opacity", "128");
  row("Watermark/Do Watermark", "Text");
  row("Watermark/Text", "Hello %eol% world");
  row("Watermark/Font", "Verdana");
  row("Watermark/Font Size", "20");
  row("Watermark/Font Size:unit", "points");
  row("Watermark/Font Leading", "3");
  row("Watermark/Font Color", "Color #123456");
  row("Watermark/Font Style", "Bold Italic");
  row("Watermark/Font Effect", "Strikethrough");
  row("Watermark/Text Antialiasing", "1");
  row("Watermark/Text Alignment", "Center");
  row("Watermark/Text Padding", "5");
  row("Watermark/Text Opacity", "200");
  // "00ff00" matches the second Back Colors entry, which has a name.
  row("Watermark/Back Color", "Lime");
  row("Watermark/Back Opacity", "100");
  row("Watermark/Text Boundary", "Frame");
  row("Watermark/Text Position", "Middle-Center");
  row("Watermark/Text X Offset", "7");
  row("Watermark/Text Y Offset", "9");
  row("Watermark/Text Rotation", "45");
  row("Watermark/Text Size", "Fixed");
  row("Watermark/Text Scale", "20");
  row("Watermark/Image", "/pictures/logo.png");
  row("Watermark/Image Greyscale", "1");
  row("Watermark/Image Opacity", "64");
  row("Watermark/Image Boundary", "Frame");
  row("Watermark/Image Position", "Top-Left");
  row("Watermark/Image X Offset", "11");
  row("Watermark/Image Y Offset", "12");
  row("Watermark/Image Rotation", "270");
  row("Watermark/Image Size", "Fixed");
  row("Watermark/Image Scale", "30");
  row("Advanced/Filename Mask", "%filename%_%n%.%ext%");
  row("Advanced/File Timestamp", "Custom");
  // Seconds of the stored timestamp are dropped from the display.
  row("Advanced/Custom Timestamp", "2024/02/29 13:45");
  row("Advanced/Out Folders History", "Clean on Exit");
  row("Advanced/Out Folders Number", "12");
  row("Advanced/Keep Subfolders", "0");
}

void PreferencesTest::initialValues() {
  QFETCH(QString, control);
  QFETCH(QString, shown);
  // Fills the sample before opening, since the dialog reads settings only when it opens.
  Sample(settings::g_settings);
  Open();
  QCOMPARE(Shown(Control(control)), shown);
}

void PreferencesTest::listEntries_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("entries");
  QTest::newRow("themes sorted without regard to case, nameless left out")
      << "Interface/UI Theme" << "Flat Icons|Hand-drawn|Zen";
  QTest::newRow("icon sizes") << "Interface/UI Size" << "Small|Medium|Large";
  QTest::newRow("bmp depths") << "Output/BMP BPP" << "Auto|1|4|8|16|24|32";
  // A format without its own depths still offers "Auto".
  QTest::newRow("a format without depths") << "Output/PCX BPP" << "Auto";
  QTest::newRow("tiff colour models") << "Output/TIFF Color Model" << "RGB|CMYK";
  QTest::newRow("fonts") << "Watermark/Font" << "Arial|Verdana|DejaVu Sans";
  QTest::newRow("font colours") << "Watermark/Font Color" << "Black|White|Color #123456";
  QTest::newRow("positions") << "Watermark/Image Position"
                             << "Top-Left|Top-Center|Top-Right|Middle-Left|Middle-Center|Middle-Right|"
                                "Bottom-Left|Bottom-Center|Bottom-Right";
  // A single entry; the scale rows are hidden for it, as rules shows.
  QTest::newRow("size modes") << "Watermark/Text Size" << "Fixed";
  QTest::newRow("raw modes") << "Input/RAW Load As" << "Auto|RGB 8-bit|RGB 16-bit|RGB 24-bit|RGB 48-bit (HS)|RGB 48-bit";
  QTest::newRow("update ranges") << "General/Update Range"
                                 << "Every day|Every week|Every month|Every 3 months|Every 6 months|Never";
}

void PreferencesTest::listEntries() {
  QFETCH(QString, control);
  QFETCH(QString, entries);
  Sample(settings::g_settings);
  Open();
  auto* list = qobject_cast<QComboBox*>(Control(control));
  QVERIFY(list);
  QCOMPARE(Entries(list), entries);
}

void PreferencesTest::noThemeShowsNone() {
  // Runs once with only a nameless theme and once with none; both must show a single "None" entry.
  for (bool nameless : {true, false}) {
    gui::InstalledThemes.clear();
    // An empty display name, which the list leaves out.
    if (nameless) gui::InstalledThemes["nameless"] = "";
    Open();
    auto* themes = qobject_cast<QComboBox*>(Control(QStringLiteral("Interface/UI Theme")));
    QCOMPARE(Entries(themes), QStringLiteral("None"));
    QCOMPARE(themes->currentIndex(), 0);
    Ok();
    // The theme name stored on OK must be empty, since "None" stands for no theme.
    QCOMPARE(g_calls.themeAtLoad, std::string());
    // Closes the dialog before the next pass, as only one dialog can be active.
    cleanup();
  }
}

// Every value the dialog shows survives OK unchanged, byte for byte.
void PreferencesTest::untouchedOkKeepsTheFile() {
  // Variant 0 uses the stored sample, variant 1 the defaults; both must come back byte for byte.
  for (int variant = 0; variant < 2; ++variant) {
    S& s = settings::g_settings;
    // Kept across the reset below so the file stays in the temporary folder.
    std::string path = s.ConfigPath;
    if (variant == 0) StoredSample(s);
    else settings::SetDefaultSettings(0, s);
    s.ConfigPath = path;
    settings::SaveSettings(s);
    const QByteArray before = ReadFile(path);
    QVERIFY(!before.isEmpty());
    // Loads back what was saved, so the dialog opens on exactly the file's values.
    settings::LoadSettings(s);
    // Opens on Watermark for the sample and on General for the defaults, covering two start
    // sections.
    Open(variant == 0 ? 7 : 0);
    Ok();
    // OK must close the dialog before the file is compared.
    QVERIFY(!gui::ActivePreferences());
    QCOMPARE(ReadFile(path), before);
  }
}

// What OK changes of a file it did not write: the language, colour texts,
// the derived colour correction, and a depth the format does not offer.
// Values outside a list's entries are kept.
void PreferencesTest::okStoresTheDocumentedDerivedValues() {
  S& s = settings::g_settings;
  StoredSample(s);
  // These values differ from what the dialog writes, so each should show up as a changed line.
  s.Language = "de";
  s.ImageRotationBackColor = "ff8000";
  s.DoImageColorCorrection = 0;
  // BMP offers no depth 2; no entry is chosen and OK stores 0, the "Auto" entry.
  s.BMPBPP = 2;
  s.UISize = 4;           // beyond the list, which offers 0 to 2
  s.UpdateRange = 9;
  s.FontColor = "ABCDEF"; // not in its list: entry 0 is stored
  s.WatermarkFont = "VERDANA";  // the list's own spelling is stored
  settings::SaveSettings(s);
  // Split into lines so the file can be compared line by line; both versions must keep the same
  // number of lines.
  QList<QByteArray> before = ReadFile(s.ConfigPath).split('\n');
  settings::LoadSettings(s);
  // Set after loading, so the file keeps its old value while memory holds 2.
  s.TIFFColorModel = 2;  // LAB: a console word, no dialog entry; kept in memory
  Open();
  // No entry matches depth 2, so the list shows none.
  QCOMPARE(Shown(Control(QStringLiteral("Output/BMP BPP"))), QStringLiteral("<none>"));
  QCOMPARE(Shown(Control(QStringLiteral("Interface/UI Size"))), QStringLiteral("<none>"));
  Ok();
  QList<QByteArray> after = ReadFile(s.ConfigPath).split('\n');
  QCOMPARE(after.size(), before.size());
  QStringList changed;
  // Collects only the differing lines, trimmed, e.g. "BMP BPP = 0".
  for (int i = 0; i < before.size(); ++i)
    if (before[i] != after[i]) changed << QString::fromUtf8(after[i]).trimmed();
  QCOMPARE(changed.join(" | "), QStringLiteral("Language = en | BMP BPP = 0 | Image Rotation Back Color = FF8000 | "
                                               "Do Image Color Correction = 1 | Font = Verdana | Font Color = 000000"));
  // UI Size and Update Range showed no entry and kept their out-of-range values through OK.
  QCOMPARE(s.UISize, 4);
  QCOMPARE(s.UpdateRange, 9);
  QCOMPARE(s.TIFFColorModel, 2);
  // Neither theme nor size changed, so no reload and no pending appearance change.
  QCOMPARE(engine::g_context.AppearanceChange, 0);
  QCOMPARE(g_calls.iconLoads + g_calls.themeLoads, 0);
}

void PreferencesTest::colourCorrectionIsDerived_data() {
  QTest::addColumn<int>("brightness");
  QTest::addColumn<int>("contrast");
  QTest::addColumn<QString>("gamma");
  QTest::addColumn<bool>("invert");
  QTest::addColumn<int>("correction");
  // Each row changes one input from neutral; any change sets correction to 1, and all neutral sets
  // 0.
  QTest::newRow("all neutral") << 0 << 0 << "1.00" << false << 0;
  QTest::newRow("brightness") << -5 << 0 << "1.00" << false << 1;
  QTest::newRow("contrast") << 0 << 1 << "1.00" << false << 1;
  QTest::newRow("gamma") << 0 << 0 << "1.01" << false << 1;
  QTest::newRow("invert") << 0 << 0 << "1.00" << true << 1;
}

void PreferencesTest::colourCorrectionIsDerived() {
  QFETCH(int, brightness);
  QFETCH(int, contrast);
  QFETCH(QString, gamma);
  QFETCH(bool, invert);
  QFETCH(int, correction);
  // Starts from the opposite of the expected result, so OK has to derive the value instead of
  // keeping it.
  settings::g_settings.DoImageColorCorrection = static_cast<settings::Byte>(1 - correction);
  Open(5);
  qobject_cast<QSpinBox*>(Control(QStringLiteral("Adjustment/Image Brightness")))->setValue(brightness);
  qobject_cast<QSpinBox*>(Control(QStringLiteral("Adjustment/Image Contrast")))->setValue(contrast);
  auto* gammaSpin = qobject_cast<QSpinBox*>(Control(QStringLiteral("Adjustment/Image Gamma")));
  // The gamma spin box holds hundredths: "1.01" becomes 101.
  gammaSpin->setValue(qRound(gamma.toDouble() * 100));
  // Shows that 101 displays as "1.01".
  QCOMPARE(gammaSpin->text(), gamma);
  qobject_cast<QCheckBox*>(Control(QStringLiteral("Adjustment/Image Invert")))->setChecked(invert);
  Ok();
  QCOMPARE(settings::g_settings.DoImageColorCorrection, correction);
  // Stored gamma is the shown text read as a number, 1.01 for 101.
  QCOMPARE(settings::g_settings.ImageGamma, static_cast<float>(gamma.toDouble()));
}

void PreferencesTest::rules_data() {
  QTest::addColumn<int>("section");
  QTest::addColumn<QString>("controlling");
  // Check boxes take 1 for checked and 0 for unchecked.
  QTest::addColumn<int>("choice");  // list entry or check state; -1: as filled from the defaults
  QTest::addColumn<QString>("target");
  QTest::addColumn<QString>("state");  // "enabled", "disabled", "shown", "hidden"
  auto row = [](const char* name, int section, const char* controlling, int choice, const char* target, const char* state) {
    QTest::newRow(name) << section << QString(controlling) << choice << QString(target) << QString(state);
  };
  row("raw rows off when filled", 2, "Input/RAW Load As", -1, "Input/RAW Header Size", "disabled");
  row("raw tone off when filled", 2, "Input/RAW Load As", -1, "Input/RAW Tone Mapping:label", "disabled");
  row("RGB8: sizes", 2, "Input/RAW Load As", 1, "Input/RAW Header Size:label", "enabled");
  row("RGB8: no tone", 2, "Input/RAW Load As", 1, "Input/RAW Tone Mapping", "disabled");
  row("RGB16: sizes", 2, "Input/RAW Load As", 2, "Input/RAW Image Height:unit", "enabled");
  row("RGB24: no sizes", 2, "Input/RAW Load As", 3, "Input/RAW Image Width", "disabled");
  row("RGB24: no tone", 2, "Input/RAW Load As", 3, "Input/RAW Tone Mapping", "disabled");
  row("RGB48HS: tone", 2, "Input/RAW Load As", 4, "Input/RAW Tone Mapping", "enabled");
  row("RGB48: tone", 2, "Input/RAW Load As", 5, "Input/RAW Tone Mapping", "enabled");
  row("RGB48: no sizes", 2, "Input/RAW Load As", 5, "Input/RAW Image Height", "disabled");
  // With only one input format there is no sub-panel; "raw" stays hidden.
  row("only the pcx input format: no sub-panel", 2, "Input/Format", -1, "raw", "hidden");
  row("bmp sub-panel shown", 3, "Output/Format", -1, "bmp", "shown");
  row("other output sub-panels hidden", 3, "Output/Format", -1, "jpg", "hidden");
  row("rotation off when filled", 4, "Transform/Do Image Rotation", -1, "Transform/Image Rotation Type", "disabled");
  row("rotation on: type", 4, "Transform/Do Image Rotation", 1, "Transform/Image Rotation Type:label", "enabled");
  row("rotation on: angle", 4, "Transform/Do Image Rotation", 1, "Transform/Image Rotation:slider", "enabled");
  row("rotation on: colour", 4, "Transform/Do Image Rotation", 1, "Transform/Image Rotation Back Color:button", "enabled");
  row("rotation off: colour field", 4, "Transform/Do Image Rotation", 0, "Transform/Image Rotation Back Color", "disabled");
  row("resize on: width unit", 4, "Transform/Do Image Resize", 1, "Transform/Image Width Unit", "enabled");
  row("resize on: algorithm", 4, "Transform/Do Image Resize", 1, "Transform/Image Resize Algorithm", "enabled");
  row("resize off: proportions", 4, "Transform/Do Image Resize", 0, "Transform/Keep Aspect Ratio", "disabled");
  // Flip rows do not depend on resizing.
  row("resize off: flips stay", 4, "Transform/Do Image Resize", 0, "Transform/Do Image Flip Vertical", "enabled");
  row("threshold on", 5, "Adjustment/Do Image Threshold", 1, "Adjustment/Image Threshold", "enabled");
  row("threshold off", 5, "Adjustment/Do Image Threshold", 0, "Adjustment/Image Threshold:slider", "disabled");
  row("no frame when filled", 6, "Frame/Do Frame", -1, "solid", "hidden");
  row("solid frame", 6, "Frame/Do Frame", 1, "solid", "shown");
  row("frame none", 6, "Frame/Do Frame", 0, "solid", "hidden");
  row("no watermark: no text panel", 7, "Watermark/Do Watermark", -1, "text", "hidden");
  row("no watermark: no image panel", 7, "Watermark/Do Watermark", -1, "image", "hidden");
  row("text: text panel", 7, "Watermark/Do Watermark", 1, "text", "shown");
  row("text: no image panel", 7, "Watermark/Do Watermark", 1, "image", "hidden");
  row("image: image panel", 7, "Watermark/Do Watermark", 2, "image", "shown");
  row("image: no text panel", 7, "Watermark/Do Watermark", 2, "text", "hidden");
  row("fixed size: no text scale", 7, "Watermark/Text Size", 0, "Watermark/Text Scale:label", "hidden");
  row("fixed size: no image scale", 7, "Watermark/Image Size", 0, "Watermark/Image Scale", "hidden");
  row("custom time off when filled", 8, "Advanced/File Timestamp", -1, "Advanced/Custom Timestamp", "disabled");
  row("custom time", 8, "Advanced/File Timestamp", 2, "Advanced/Custom Timestamp:label", "enabled");
  row("original time", 8, "Advanced/File Timestamp", 1, "Advanced/Custom Timestamp", "disabled");
  // Keep Subfolders is hidden whatever the timestamp choice.
  row("keep subfolders never shown", 8, "Advanced/File Timestamp", -1, "Advanced/Keep Subfolders", "hidden");
}

void PreferencesTest::rules() {
  QFETCH(int, section);
  QFETCH(QString, controlling);
  QFETCH(int, choice);
  QFETCH(QString, target);
  QFETCH(QString, state);
  // Start from the opposite of the choice, so the rule has to act.
  S& s = settings::g_settings;
  // RGB 24-bit turns off both the size rows and tone mapping, so choosing a mode must switch them
  // on.
  s.RAWLoadAs = 3;
  if (choice >= 0) {
    // Each toggle starts opposite to the choice: choice 1 starts unchecked, choice 0 starts
    // checked.
    s.DoImageRotation = s.DoImageResize = s.DoImageThreshold = static_cast<settings::Byte>(choice == 0);
    s.DoFrame = static_cast<settings::Byte>(choice == 0);
    // Choice 0 (none) starts from Text, any other choice from none, so the panels must change.
    s.DoWatermark = static_cast<settings::Byte>(choice == 0 ? 1 : 0);
    // Choice 2 (Custom) starts from entry 0, any other choice from Custom, so the timestamp field
    // must change state.
    s.FileTimestamp = static_cast<settings::Byte>(choice == 2 ? 0 : 2);
  } else {
    // For -1, RAW Load As is Auto and everything else is the defaults init set.
    s.RAWLoadAs = 0;
  }
  PreferencesDialog* d = Open(section);
  // Searched within the page, so a name that is on another page fails here.
  QWidget* control = d->page(section)->findChild<QWidget*>(controlling);
  QVERIFY(control);
  if (choice >= 0) {
    // Setting the index or check state fires the same signals a user's choice would, so the rule
    // runs.
    if (auto* list = qobject_cast<QComboBox*>(control)) list->setCurrentIndex(choice);
    if (auto* box = qobject_cast<QCheckBox*>(control)) box->setChecked(choice == 1);
  }
  QWidget* w = d->page(section)->findChild<QWidget*>(target);
  QVERIFY2(w, qPrintable(target));
  if (state == "enabled") QVERIFY(w->isEnabled());
  if (state == "disabled") QVERIFY(!w->isEnabled());
  // isHidden reflects the widget's own flag, independent of whether the page is on screen.
  if (state == "shown") QVERIFY(!w->isHidden());
  if (state == "hidden") QVERIFY(w->isHidden());
}

void PreferencesTest::sliderAndSpin_data() {
  QTest::addColumn<QString>("spin");
  QTest::addColumn<QString>("typed");  // "up" for the up arrow
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("slider");
  QTest::newRow("quality 150 clamps to 100") << "Output/JPG Quality" << "150" << "100" << 100;
  QTest::newRow("quality 0 clamps to 1") << "Output/JPG Quality" << "0" << "1" << 1;
  QTest::newRow("brightness -5: slider 95") << "Adjustment/Image Brightness" << "-5" << "-5" << 95;
  QTest::newRow("contrast -300 clamps") << "Adjustment/Image Contrast" << "-300" << "-100" << 0;
  QTest::newRow("rotation 400 clamps") << "Transform/Image Rotation" << "400" << "360" << 360;
  QTest::newRow("folders 0 clamps to 1") << "Advanced/Out Folders Number" << "0" << "1" << 1;
  // "up" sends one Up key to the spin box; gamma steps by 0.01, from 1.00 to 1.01.
  QTest::newRow("gamma up from 1.00") << "Adjustment/Image Gamma" << "up" << "1.01" << 101;
  QTest::newRow("gamma 2.5") << "Adjustment/Image Gamma" << "2.5" << "2.50" << 250;
  // Gamma ranges from 0.01 to 9.99, slider 1 to 999.
  QTest::newRow("gamma 12 clamps") << "Adjustment/Image Gamma" << "12" << "9.99" << 999;
  QTest::newRow("gamma 0 clamps") << "Adjustment/Image Gamma" << "0" << "0.01" << 1;
  // A leading point is accepted and shown with two decimals.
  QTest::newRow("gamma .5") << "Adjustment/Image Gamma" << ".5" << "0.50" << 50;
}

void PreferencesTest::sliderAndSpin() {
  QFETCH(QString, spin);
  QFETCH(QString, typed);
  QFETCH(QString, text);
  QFETCH(int, slider);
  // Rotation is enabled, as disabled controls would ignore the keys typed below.
  settings::g_settings.DoImageRotation = 1;
  PreferencesDialog* d = Open();
  // Show the control's page and sub-panel, as a user would have.
  for (int i = 0; i < 9; ++i)
    if (d->page(i)->findChild<QWidget*>(spin)) d->ShowSection(i);
  // The Output page shows only the BMP sub-panel for the default format, so the JPG panel is shown
  // by hand for its quality row.
  if (auto* jpg = d->page(3)->findChild<QWidget*>(QStringLiteral("jpg"))) jpg->show();
  auto* box = qobject_cast<QSpinBox*>(Control(spin));
  auto* bar = qobject_cast<QSlider*>(Control(spin + ":slider"));
  QVERIFY(box && bar);
  if (typed == "up") {
    QTest::keyClick(box, Qt::Key_Up);
  } else {
    // Selecting all first makes the typed text replace the old value instead of inserting into it.
    box->selectAll();
    QTest::keyClicks(box, typed);
    // Commits the typed text at once, which otherwise happens when focus leaves; out-of-range
    // values are clamped here.
    box->interpretText();
  }
  QCOMPARE(box->text(), text);
  QCOMPARE(bar->value(), slider);
  // And back: the slider moves the spin box.
  bar->setValue(bar->minimum());
  QCOMPARE(box->value(), box->minimum());
}

void PreferencesTest::colourHelpers() {
  // Hex digits of either case; two per channel.
  QCOMPARE(gui::HexToColor("1A2b3C"), QColor(0x1A, 0x2B, 0x3C));
  // A pair with a non-hex digit reads as 1 here, and the rest stays 0.
  QCOMPARE(gui::HexToColor("1G0000"), QColor(1, 0, 0));
  // Text shorter than six digits gives black.
  QCOMPARE(gui::HexToColor("FFF"), QColor(0, 0, 0));
  // Always two upper-case digits per channel, so 1,2,3 gives "010203".
  QCOMPARE(gui::ColorToHex(QColor(255, 128, 0)), std::string("FF8000"));
  QCOMPARE(gui::ColorToHex(QColor(1, 2, 3)), std::string("010203"));
  QCOMPARE(gui::ColorLabel("ff8000"), QStringLiteral("Orange"));
  QCOMPARE(gui::ColorLabel("804000"), QStringLiteral("Brown"));
  // Unnamed colours show "Color #" and the upper-cased hex text.
  QCOMPARE(gui::ColorLabel("abcdef"), QStringLiteral("Color #ABCDEF"));
  // Short hex text is shown as given, without padding.
  QCOMPARE(gui::ColorLabel("12"), QStringLiteral("Color #12"));
  QImage swatch = gui::ColorSwatch(QColor(1, 2, 3), 16, 16);
  QCOMPARE(swatch.size(), QSize(16, 16));
  // The swatch is a 24-bit image filled with the colour to its last pixel.
  QCOMPARE(swatch.depth(), 24);
  QCOMPARE(swatch.pixelColor(15, 15), QColor(1, 2, 3));

  QComboBox list;
  // Entries are trimmed of blanks and named where possible; the first entry is selected.
  gui::FillColorList(&list, "000000, ffffff ,123456");
  QCOMPARE(Entries(&list), QStringLiteral("Black|White|Color #123456"));
  QCOMPARE(list.currentIndex(), 0);
  // Each entry carries its QColor as item data.
  QCOMPARE(list.itemData(2).value<QColor>(), QColor(0x12, 0x34, 0x56));
  gui::SelectColorItem(&list, QColor(255, 255, 255));
  QCOMPARE(list.currentIndex(), 1);
  gui::SelectColorItem(&list, QColor(9, 9, 9));  // not there: unchanged
  QCOMPARE(list.currentIndex(), 1);
  // "zz," gives two entries, "ZZ" and an empty one; neither is a valid colour.
  gui::FillColorList(&list, "zz,");
  QCOMPARE(Entries(&list), QStringLiteral("Color #ZZ|Color #"));
  // The selected "ZZ" entry reads as black.
  QCOMPARE(gui::SelectedColor(&list), QColor(0, 0, 0));
}

void PreferencesTest::colourButtonShowsAndStoresOnlyOnOk() {
  // Runs the same picks once ending in Cancel and once in OK; only OK may store.
  for (bool ok : {false, true}) {
    settings::g_settings.SolidTopColor = "123456";
    Open(6);
    auto* button = qobject_cast<QPushButton*>(Control(QStringLiteral("Frame/Solid Top Color:button")));
    auto* field = qobject_cast<QLineEdit*>(Control(QStringLiteral("Frame/Solid Top Color")));
    g_fake.colour = std::nullopt;  // cancelled: nothing changes
    button->click();
    // The requester starts from the field's current colour.
    QCOMPARE(g_fake.colourAskedWith, QColor(0x12, 0x34, 0x56));
    QCOMPARE(field->text(), QStringLiteral("123456"));
    g_fake.colour = QColor(255, 128, 0);
    button->click();
    QCOMPARE(field->text(), QStringLiteral("FF8000"));
    // The button's icon is repainted as a swatch of the picked colour.
    QCOMPARE(button->icon().pixmap(34, 12).toImage().pixelColor(5, 5), QColor(255, 128, 0));
    // Picking changes only the dialog until OK.
    QCOMPARE(settings::g_settings.SolidTopColor, std::string("123456"));
    if (ok) Ok();
    else dialog_->reject();
    QCOMPARE(settings::g_settings.SolidTopColor, std::string(ok ? "FF8000" : "123456"));
    // Closes any dialog left open and flushes deletion before the next pass.
    cleanup();
  }
}

// Picking in a colour list: a known colour is selected, a new one joins the
// list and its setting at once, and stays there after Cancel.
void PreferencesTest::colourListPicks() {
  S& s = settings::g_settings;
  s.FontColors = "000000, ffffff ,123456";
  s.FontColor = "123456";
  Open(7);
  auto* list = qobject_cast<QComboBox*>(Control(QStringLiteral("Watermark/Font Color")));
  // Takes the second push button under the list's parent; the accessible name check confirms it is
  // the colour pick.
  auto* pick = qobject_cast<QPushButton*>(list->parentWidget()->findChildren<QPushButton*>().at(1));
  QCOMPARE(pick->accessibleName(), QStringLiteral("Font Color..."));

  g_fake.colour = QColor(255, 255, 255);
  pick->click();
  // The requester starts from the list's selected colour.
  QCOMPARE(g_fake.colourAskedWith, QColor(0x12, 0x34, 0x56));
  QCOMPARE(list->currentText(), QStringLiteral("White"));
  // Picking a colour already listed selects its entry without adding one or touching Font Colors.
  QCOMPARE(list->count(), 3);
  QCOMPARE(s.FontColors, std::string("000000, ffffff ,123456"));

  g_fake.colour = QColor(0, 128, 0);
  pick->click();
  QCOMPARE(Entries(list), QStringLiteral("Black|White|Color #123456|Green"));
  QCOMPARE(list->currentText(), QStringLiteral("Green"));
  // A new colour is added to the list and appended to Font Colors at once, as upper-case hex after
  // a comma.
  QCOMPARE(s.FontColors, std::string("000000, ffffff ,123456,008000"));

  g_fake.colour = std::nullopt;
  pick->click();
  // A cancelled pick leaves the selection alone.
  QCOMPARE(list->currentText(), QStringLiteral("Green"));

  dialog_->reject();
  // The list grown by picking survives Cancel; the chosen Font Color does not change.
  QCOMPARE(s.FontColors, std::string("000000, ffffff ,123456,008000"));
  QCOMPARE(s.FontColor, std::string("123456"));
}

void PreferencesTest::fontPicks() {
  S& s = settings::g_settings;
  s.WatermarkFonts = "Arial,Verdana";
  s.WatermarkFont = "Arial";
  s.FontSize = 14;
  s.FontStyle = 2;
  Open(7);
  auto* fonts = qobject_cast<QComboBox*>(Control(QStringLiteral("Watermark/Font")));
  auto* size = qobject_cast<QLineEdit*>(Control(QStringLiteral("Watermark/Font Size")));
  auto* style = qobject_cast<QComboBox*>(Control(QStringLiteral("Watermark/Font Style")));
  // The first push button under the font list's parent; the accessible name confirms it.
  auto* pick = fonts->parentWidget()->findChildren<QPushButton*>().at(0);
  QCOMPARE(pick->accessibleName(), QStringLiteral("Font..."));

  // A name with a comma joins the list without it; bold selects Bold.
  QFont chosen;
  chosen.setFamily(QStringLiteral("Comic, Neue"));
  chosen.setPointSize(22);
  chosen.setBold(true);
  g_fake.font = chosen;
  pick->click();
  // The requester starts from the current font and the Font Size setting.
  QCOMPARE(g_fake.fontAskedWith.family(), QStringLiteral("Arial"));
  QCOMPARE(g_fake.fontAskedWith.pointSize(), 14);
  // "Comic, Neue" loses its comma, since Watermark Fonts separates names with commas.
  QCOMPARE(Entries(fonts), QStringLiteral("Arial|Verdana|Comic Neue"));
  QCOMPARE(fonts->currentText(), QStringLiteral("Comic Neue"));
  QCOMPARE(s.WatermarkFonts, std::string("Arial,Verdana,Comic Neue"));
  // The picked point size replaces the Font Size field.
  QCOMPARE(size->text(), QStringLiteral("22"));
  QCOMPARE(style->currentText(), QStringLiteral("Bold"));

  // A known name in another case selects its entry; underline matches no style.
  QFont verdana;
  verdana.setFamily(QStringLiteral("VERDANA"));
  verdana.setPointSize(9);
  verdana.setItalic(true);
  verdana.setUnderline(true);
  g_fake.font = verdana;
  pick->click();
  // Four entries: the list gained "VERDANA" because the setting compares names exactly, yet the
  // selection matched "Verdana" ignoring case.
  QCOMPARE(fonts->count(), 4);  // exact comparison for the setting: "VERDANA" is new
  QCOMPARE(fonts->currentText(), QStringLiteral("Verdana"));
  // Italic with underline matches no style entry, so the style keeps its previous selection.
  QCOMPARE(style->currentText(), QStringLiteral("Bold"));
  // The size still follows the pick even when the style does not.
  QCOMPARE(size->text(), QStringLiteral("9"));

  g_fake.font = std::nullopt;
  pick->click();
  QCOMPARE(fonts->currentText(), QStringLiteral("Verdana"));

  dialog_->reject();
  // Fonts added by picking stay in the setting after Cancel; Font itself keeps "Arial".
  QCOMPARE(s.WatermarkFonts, std::string("Arial,Verdana,Comic Neue,VERDANA"));
  QCOMPARE(s.WatermarkFont, std::string("Arial"));
}

void PreferencesTest::emptyFontListTakesTheFont() {
  S& s = settings::g_settings;
  // An empty font list is filled with the current font when the dialog opens.
  s.WatermarkFonts = "";
  s.WatermarkFont = "Arial";
  Open();
  QCOMPARE(Entries(qobject_cast<QComboBox*>(Control(QStringLiteral("Watermark/Font")))), QStringLiteral("Arial"));
  dialog_->reject();
  // Filling the empty list writes the setting even though the dialog was cancelled.
  QCOMPARE(s.WatermarkFonts, std::string("Arial"));

  // A stored name that is not in the list leaves entry 0 chosen.
  s.WatermarkFonts = "Tahoma, Arial";
  // "Courier" is in neither entry, so the first entry is chosen.
  s.WatermarkFont = "Courier";
  // Closes the first dialog before opening again with the new settings.
  cleanup();
  Open();
  // Entry 0 is "Tahoma"; the blank before " Arial" does not affect it.
  QCOMPARE(Shown(Control(QStringLiteral("Watermark/Font"))), QStringLiteral("Tahoma"));
  Ok();
  // OK stores entry 0, replacing the unmatched "Courier".
  QCOMPARE(s.WatermarkFont, std::string("Tahoma"));
}

void PreferencesTest::watermarkImagePicker() {
  // Blanks around the path show what is trimmed and where.
  settings::g_settings.WatermarkImage = "  /old/mark.png ";
  Open(7);
  auto* field = qobject_cast<QLineEdit*>(Control(QStringLiteral("Watermark/Image")));
  auto* pick = field->parentWidget()->findChildren<QPushButton*>().at(0);
  QCOMPARE(pick->accessibleName(), QStringLiteral("Select Watermark Image"));
  // An empty result stands for a cancelled requester.
  g_fake.file = QString();
  pick->click();
  QCOMPARE(g_fake.fileTitle, QStringLiteral("Select Watermark Image"));
  // The requester receives the path trimmed, while the field keeps the blanks.
  QCOMPARE(g_fake.fileInitial, QStringLiteral("/old/mark.png"));
  QCOMPARE(g_fake.fileFilter,
           std::string("All Supported Files|*.jpg;*.jpeg;*.jpe;*.jif;*.png;*.bmp;*.rle;*.dib|JPEG File|"
                       "*.jpg;*.jpeg;*.jpe;*.jif|Portable Network Graphics|*.png|Windows or OS/2 Bitmap|"
                       "*.bmp;*.rle;*.dib|All Files (*.*)|*.*"));
  // Cancelling leaves the field exactly as it was, blanks included.
  QCOMPARE(field->text(), QStringLiteral("  /old/mark.png "));
  g_fake.file = QStringLiteral("/new/mark.png");
  pick->click();
  QCOMPARE(field->text(), QStringLiteral("/new/mark.png"));
  // Picking changes only the field until OK.
  QCOMPARE(settings::g_settings.WatermarkImage, std::string("  /old/mark.png "));
  Ok();
  QCOMPARE(settings::g_settings.WatermarkImage, std::string("/new/mark.png"));

  // Converts pipe-separated pairs to "Name (patterns)" joined by ";;", semicolons to spaces and
  // "*.*" to "*".
  QCOMPARE(gui::QtFileFilter(g_fake.fileFilter),
           QStringLiteral("All Supported Files (*.jpg *.jpeg *.jpe *.jif *.png *.bmp *.rle *.dib);;"
                          "JPEG File (*.jpg *.jpeg *.jpe *.jif);;Portable Network Graphics (*.png);;"
                          "Windows or OS/2 Bitmap (*.bmp *.rle *.dib);;All Files (*)"));
}

void PreferencesTest::cleanSingleLine_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("stored");
  QTest::newRow("empty") << "" << "";
  // Blanks at both ends are removed.
  QTest::newRow("blanks around") << "  %filename%.%ext%  " << "%filename%.%ext%";
  QTest::newRow("only blanks") << "   " << "";
  // Tabs, carriage returns and line feeds are removed wherever they are, joining the text around
  // them: "a\tb\r\nc\n" gives "abc".
  QTest::newRow("tabs and breaks anywhere") << "a\tb\r\nc\n" << "abc";
  // Blanks between words are kept.
  QTest::newRow("blanks inside stay") << " a b " << "a b";
}

void PreferencesTest::cleanSingleLine() {
  QFETCH(QString, typed);
  QFETCH(QString, stored);
  // Checks the helper directly before checking what OK stores.
  QCOMPARE(QString::fromStdString(gui::CleanSingleLine(typed.toStdString())), stored);
  // And as OK stores the text fields.
  Open(8);
  qobject_cast<QLineEdit*>(Control(QStringLiteral("Advanced/Filename Mask")))->setText(typed);
  qobject_cast<QLineEdit*>(Control(QStringLiteral("Watermark/Text")))->setText(typed);
  Ok();
  QCOMPARE(QString::fromStdString(settings::g_settings.FilenameMask), stored);
  QCOMPARE(QString::fromStdString(settings::g_settings.WatermarkText), stored);
}

void PreferencesTest::defaultsAnsweredNo() {
  S& s = settings::g_settings;
  StoredSample(s);
  Open();
  auto* quality = qobject_cast<QSpinBox*>(Control(QStringLiteral("Output/JPG Quality")));
  // An edit made before Defaults, which a "no" answer must keep.
  quality->setValue(33);
  g_fake.yes = false;
  dialog_->findChild<QPushButton*>(QStringLiteral("Defaults"))->click();
  // Defaults asks before doing anything.
  QCOMPARE(g_fake.resetQuestions, 1);
  // Answering no keeps the same dialog open.
  QCOMPARE(gui::ActivePreferences(), dialog_);
  QCOMPARE(quality->value(), 33);
  QCOMPARE(s.JPGQuality, 80);
  // A "no" answer writes no file.
  QVERIFY(!QFile::exists(QString::fromStdString(s.ConfigPath)));
  Ok();
  // The edit made before the question is stored by OK.
  QCOMPARE(s.JPGQuality, 33);
}

void PreferencesTest::defaultsAnsweredYes() {
  S& s = settings::g_settings;
  StoredSample(s);
  // These match the defaults, so the reset changes neither.
  s.UISize = 2;
  s.UITheme = "handdrawn";
  Open();
  g_fake.yes = true;
  dialog_->findChild<QPushButton*>(QStringLiteral("Defaults"))->click();
  QCoreApplication::processEvents();
  // Answering yes closes the dialog.
  QVERIFY(!gui::ActivePreferences());
  S defaults;
  settings::SetDefaultSettings(0, defaults);
  for (const settings::SettingRow& row : settings::SettingsTable()) {
    // Rows whose default rule is Now are skipped, as they cannot match a fresh defaults set.
    if (row.rule == settings::DefaultRule::Now) continue;
    // Each remaining field must read as its default, compared through its text form.
    QCOMPARE(QString::fromStdString(settings::FieldText(row, s)), QString::fromStdString(settings::FieldText(row, defaults)));
  }
  QVERIFY(QFile::exists(QString::fromStdString(s.ConfigPath)));
  // The reset leaves ConfigPath pointing at the same file.
  QCOMPARE(s.ConfigPath, dir_.filePath(QStringLiteral("config.ini")).toStdString());
  // Theme and size were the defaults already: nothing to reload.
  QCOMPARE(g_calls.themeLoads + g_calls.iconLoads, 0);
}

void PreferencesTest::cancelEscapeAndCloseDiscard_data() {
  QTest::addColumn<QString>("way");
  QTest::newRow("Cancel") << "cancel";
  QTest::newRow("Escape") << "escape";
  QTest::newRow("close box") << "close";
}

void PreferencesTest::cancelEscapeAndCloseDiscard() {
  QFETCH(QString, way);
  S& s = settings::g_settings;
  StoredSample(s);
  // A copy of every field, to check none of them changed.
  const S before = s;
  Open();
  // Edits on three pages and of three kinds, all of which must be discarded.
  qobject_cast<QSpinBox*>(Control(QStringLiteral("Adjustment/Image Contrast")))->setValue(-50);
  qobject_cast<QComboBox*>(Control(QStringLiteral("Interface/UI Size")))->setCurrentIndex(2);
  qobject_cast<QLineEdit*>(Control(QStringLiteral("Advanced/Filename Mask")))->setText(QStringLiteral("x"));
  if (way == "cancel") dialog_->findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
  // Escape is sent to the dialog itself, where it rejects like Cancel.
  if (way == "escape") QTest::keyClick(dialog_, Qt::Key_Escape);
  // Closing by the window's close box rejects like Cancel.
  if (way == "close") dialog_->close();
  QCoreApplication::processEvents();
  QVERIFY(!gui::ActivePreferences());
  QVERIFY(gui::MainWindowEnabled());
  // Every row of the settings table must be unchanged, compared through its text form.
  for (const settings::SettingRow& row : settings::SettingsTable())
    QCOMPARE(QString::fromStdString(settings::FieldText(row, s)), QString::fromStdString(settings::FieldText(row, before)));
  // Discarding writes no file.
  QVERIFY(!QFile::exists(QString::fromStdString(s.ConfigPath)));
  // The discarded UI Size change must not have reached the main window.
  QCOMPARE(g_calls.themeLoads + g_calls.iconLoads + g_calls.toolBars, 0);
}

void PreferencesTest::appearanceChanges_data() {
  QTest::addColumn<int>("theme");  // entry of the theme list; -1 unchanged
  QTest::addColumn<int>("size");   // entry of the icon size list; -1 unchanged
  QTest::addColumn<int>("themeLoads");
  QTest::addColumn<int>("iconLoads");
  QTest::addColumn<int>("menus");
  QTest::addColumn<int>("toolBars");
  QTest::newRow("nothing") << -1 << -1 << 0 << 0 << 0 << 0;
  // Icon size entry 0 differs from the set size 2: one icon-only load and a tool-bar rebuild, but
  // no menus.
  QTest::newRow("icon size alone") << -1 << 0 << 0 << 1 << 0 << 1;
  // Theme entry 0 differs from the set theme: one full load, with menus and tool bar rebuilt.
  QTest::newRow("theme alone") << 0 << -1 << 1 << 0 << 1 << 1;
  // Both changes still cause a single full load, no separate icon load.
  QTest::newRow("theme and size") << 0 << 1 << 1 << 0 << 1 << 1;
}

// Seen from the main window: a new icon size reloads the tool-bar icons
// only, a new theme every picture once; its tool bar takes the new size.
void PreferencesTest::appearanceChanges() {
  QFETCH(int, theme);
  QFETCH(int, size);
  QFETCH(int, themeLoads);
  QFETCH(int, iconLoads);
  QFETCH(int, menus);
  QFETCH(int, toolBars);
  // The two themes the build ships, beside the program.
  engine::g_context.ProgramFolder = QFileInfo(QStringLiteral(TQ_EXECUTABLE)).absolutePath().toStdString() + "/";
  gui::ScanThemes();
  // Exactly the two themes shipped with the build, replacing the fake ones from init.
  QCOMPARE(gui::InstalledThemes.size(), std::size_t(2));
  S& s = settings::g_settings;
  s.UITheme = "handdrawn";  // entry 1 of Flat colours|Hand-drawn
  s.UISize = 2;
  // Loads the starting icons so a later change of tool-bar images can be detected.
  gui::LoadThemeImages(true, true, true);
  const QImage before = gui::ToolBarIcons.at("Convert");
  Open(1);
  if (theme >= 0) qobject_cast<QComboBox*>(Control(QStringLiteral("Interface/UI Theme")))->setCurrentIndex(theme);
  if (size >= 0) qobject_cast<QComboBox*>(Control(QStringLiteral("Interface/UI Size")))->setCurrentIndex(size);
  Ok();
  QCoreApplication::processEvents();
  QCOMPARE(g_calls.themeLoads, themeLoads);
  QCOMPARE(g_calls.iconLoads, iconLoads);
  // Only the two flag combinations counted above may be used.
  QCOMPARE(g_calls.otherLoads, 0);
  QCOMPARE(g_calls.menus, menus);
  QCOMPARE(g_calls.toolBars, toolBars);
  // Menus and control images are refreshed together, tool bar and layout together.
  QCOMPARE(g_calls.refreshes, menus);
  QCOMPARE(g_calls.layouts, toolBars);
  // OK handles the change itself and leaves nothing pending in the context.
  QCOMPARE(engine::g_context.AppearanceChange, 0);
  // Theme entry 0 is "flat" among these two themes.
  QCOMPARE(s.UITheme, std::string(theme == 0 ? "flat" : "handdrawn"));
  // With no size chosen, the set size 2 stays.
  int expectedSize = size >= 0 ? size : 2;
  // The Convert icon changes exactly when some load ran.
  QCOMPARE(gui::ToolBarIcons.at("Convert") != before, themeLoads + iconLoads > 0);
  QCOMPARE(s.UISize, expectedSize);
  QToolBar* bar = gui::MainControls().mainToolBar;
  // The tool bar's icon size follows the stored size through IconPixelSize.
  QCOMPARE(bar->iconSize(), QSize(gui::IconPixelSize(expectedSize), gui::IconPixelSize(expectedSize)));
}

void PreferencesTest::folderHistoryFollowsTheKeptNumber_data() {
  QTest::addColumn<int>("kept");
  QTest::addColumn<int>("fills");
  QTest::addColumn<int>("shown");
  // Keeping 2 of the 3 shown folders means the history is refilled once and shows 2.
  QTest::newRow("fewer kept: refilled") << 2 << 1 << 2;
  // Keeping as many as are shown needs no refill.
  QTest::newRow("as many as shown: left alone") << 3 << 0 << 3;
}

// OK refills the main window's folder history when it shows another number
// of folders than are kept, and its format list follows the dialog's.
void PreferencesTest::folderHistoryFollowsTheKeptNumber() {
  QFETCH(int, kept);
  QFETCH(int, fills);
  QFETCH(int, shown);
  S& s = settings::g_settings;
  // Three tab-separated folders, all shown while three are kept.
  s.RecentOutFolders = "/a/\t/b/\t/c/";
  s.OutFoldersNumber = 3;
  gui::FillOutputFolderList();
  QCOMPARE(gui::MainControls().outputFolderList->count(), 3);
  // No format chosen, so OK must set the main window's format list from the dialog's entry 0.
  gui::MainControls().outputFormatList->setCurrentIndex(-1);
  Open(8);
  qobject_cast<QSpinBox*>(Control(QStringLiteral("Advanced/Out Folders Number")))->setValue(kept);
  Ok();
  QCOMPARE(g_calls.folderFills, fills);
  QCOMPARE(gui::MainControls().outputFolderList->count(), shown);
  QCOMPARE(gui::MainControls().outputFormatList->currentIndex(), 0);
  // Clears the history this test set up.
  s.RecentOutFolders.clear();
}

void PreferencesTest::everyControlHasAnAccessibleName() {
  Open();
  int checked = 0;
  for (QWidget* w : dialog_->findChildren<QWidget*>()) {
    // Types a user can operate; labels and containers are left out.
    bool control = qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                   qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QSlider*>(w) || qobject_cast<QTreeWidget*>(w);
    // The editors inside spin boxes and lists speak through their owner.
    QWidget* owner = w->parentWidget();
    // Child editors of spin boxes and combo boxes are left out, as their owner is checked.
    bool inner = qobject_cast<QAbstractSpinBox*>(owner) || qobject_cast<QComboBox*>(owner);
    if (!control || inner) continue;
    // An empty accessible name is allowed when a button's caption can stand for it.
    QString name = w->accessibleName().isEmpty() ? (qobject_cast<QAbstractButton*>(w) ? qobject_cast<QAbstractButton*>(w)->text() : QString()) : w->accessibleName();
    // On failure, the message names the control's object name and class.
    QVERIFY2(!name.isEmpty(), qPrintable(w->objectName() + " " + w->metaObject()->className()));
    ++checked;
  }
  // More than 150 controls must be checked, so finding too few fails.
  QVERIFY(checked > 150);
}

// From the section list, arrows choose a section and Tab reaches every
// control of its page and the three buttons.
void PreferencesTest::keyboardReachesEveryControl() {
  S& s = settings::g_settings;
  // Turns on every optional group so their controls are enabled and visible to Tab.
  s.DoImageRotation = s.DoImageResize = s.DoImageThreshold = 1;
  s.DoFrame = 1;
  s.DoWatermark = 1;
  // Custom timestamp, which enables its date field.
  s.FileTimestamp = 2;
  PreferencesDialog* d = Open();
  QTreeWidget* list = d->sectionList();
  // Waits for the dialog to be active before checking where focus is.
  QTRY_COMPARE(QApplication::activeWindow(), d);
  // Focus starts on the section list.
  QCOMPARE(QApplication::focusWidget(), list);
  for (int section = 0; section < 9; ++section) {
    // Down moves to the next section from the list, which holds focus after each pass.
    if (section > 0) QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(d->CurrentSection(), section);
    std::set<QWidget*> reached;
    // Tabs until focus returns to the list, at most 200 times so a loop that never returns ends.
    for (int i = 0; i < 200; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* focus = QApplication::focusWidget();
      if (focus == list) break;
      reached.insert(focus);
    }
    // Focus must come back to the list after one full cycle.
    QCOMPARE(QApplication::focusWidget(), list);
    for (QWidget* w : d->page(section)->findChildren<QWidget*>()) {
      // A widget must be reached if it is visible within the dialog, enabled, accepts Tab and
      // neither belongs to a spin box or combo box nor passes focus through a proxy.
      bool wanted = w->isVisibleTo(d) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
                    !qobject_cast<QAbstractSpinBox*>(w->parentWidget()) && !qobject_cast<QComboBox*>(w->parentWidget()) &&
                    w->focusProxy() == nullptr;
      if (wanted) QVERIFY2(reached.count(w), qPrintable(QString::number(section) + " " + w->objectName()));
    }
    // The three buttons lie in every cycle, after the page's controls.
    for (const char* button : {"Defaults", "OK", "Cancel"})
      QVERIFY(reached.count(d->findChild<QPushButton*>(QString(button))));
  }
}

// Generates main(), which creates the application before running the tests.
QTEST_MAIN(PreferencesTest)
#include "preferences_test.moc"
