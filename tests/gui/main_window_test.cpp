// The main window as the user meets it: its grid at two widths and every
// tool-bar size, the command table, drops, the folder history and the
// input requester.
#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

#include "engine/conversion_context.h"
#include "engine/input_files.h"
#include "gui/desktop.h"
#include "gui/input_output.h"
#include "gui/main_window.h"
#include "gui/themes.h"
#include "settings/app_settings.h"
#include "tests/gui/gui_test_support.h"
#include "tests/support/temp_dir.h"
#include "text/text_table.h"

using namespace tq;

namespace {

// init() itself sets only the folder history and its length, so any other setting a test changes,
// such as UISize, carries over to the tests after it.
settings::AppSettings& S() { return settings::g_settings; }
const gui::MainWindowControls& W() { return gui::MainControls(); }

// A control's place in the client area (below the menu bar).
QRect ClientRect(QWidget* w) {
  // mapTo gives window coordinates, which include the menu bar. Subtracting its height puts y = 0
  // just under the menu, so a control at window y 45 under a 25-pixel menu bar gets top 20.
  QPoint at = w->mapTo(W().window, QPoint(0, 0)) - QPoint(0, W().mainMenu->height());
  return {at, w->size()};
}

// Opens the URLs the program hands to the desktop, instead of the desktop.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  // Claims the file, mailto and http schemes, so a URL the program opens through QDesktopServices
  // calls the open slot instead of leaving the test. The slot is found by the name "open", so
  // renaming it breaks the catch.
  UrlCatcher() {
    for (const char* scheme : {"file", "mailto", "http"}) QDesktopServices::setUrlHandler(scheme, this, "open");
  }
  // Releases the schemes so that URLs opened after the catcher is gone are not sent to a deleted
  // object.
  ~UrlCatcher() override {
    for (const char* scheme : {"file", "mailto", "http"}) QDesktopServices::unsetUrlHandler(scheme);
  }
  QList<QUrl> opened;
 public slots:
  void open(const QUrl& url) { opened << url; }
};

void WriteFile(const std::string& path, const std::string& bytes) { test::WriteFileBytes(path, bytes); }

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    test::UsePrivateSettingsFolder(home_);
    gui::StartDesktop();
    QVERIFY(QTest::qWaitForWindowExposed(W().window));
  }
  void cleanupTestCase() { gui::EndDesktop(); }
  // The history and its length are set before NewSession. The window is made active so that key
  // clicks and focus checks act on it.
  void init() {
    S().RecentOutFolders.clear();
    S().OutFoldersNumber = 5;
    gui::NewSession();
    W().window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(W().window));
  }

  void startsAsBuilt() {
    QCOMPARE(W().window->windowTitle(), QString("Vellumark PCX to BMP 2.7"));
    QCOMPARE(W().statusText->text(), QString("Ready"));
    QCOMPARE(W().inputFileLabel->text(), QString("Input File:"));
    QCOMPARE(W().outputFolderLabel->text(), QString("Output Folder:"));
    QCOMPARE(W().outputFormatLabel->text(), QString("Output Format:"));
    QCOMPARE(W().outputFormatList->count(), 1);
    QCOMPARE(W().outputFormatList->currentText(), QString("BMP (Windows or OS/2 Bitmap)"));
    QVERIFY(!W().outputFormatList->itemIcon(0).isNull());
    QVERIFY(W().noticeLabel->text().startsWith(QString::fromUtf8("© ")));
    QCOMPARE(W().convertButton->size(), QSize(100, 100));
    QVERIFY(!W().convertButton->icon().isNull());
    // Focus starts in the input field after a new session.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(W().inputFileField));
  }

  void layout_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("uiSize");
    // 2 widths by 6 sizes give 12 rows; size 7 lies outside the 0-to-4 table and shows the
    // fallback.
    for (int width : {510, 710})
      for (int size : {0, 1, 2, 3, 4, 7}) QTest::addRow("%d wide, size %d", width, size) << width << size;
  }
  void layout() {
    QFETCH(int, width);
    QFETCH(int, uiSize);
    // The theme images and tool bar are rebuilt after UISize changes, and QTRY waits for the
    // resize and relayout to settle before any geometry is read.
    S().UISize = uiSize;
    gui::LoadThemeImages(false, false, true);
    gui::BuildMainToolBar();
    W().window->resize(width, W().window->height());
    QTRY_COMPARE(W().window->width(), width);
    QTRY_COMPARE(ClientRect(W().contentPanel).top(), W().mainToolBar->height());

    // Sizes 0 to 4 map to 16, 24, 32, 48 and 64 pixel icons; any other value, such as 7, gets 16.
    const int icon = uiSize >= 0 && uiSize <= 4 ? std::array{16, 24, 32, 48, 64}[uiSize] : 16;
    QCOMPARE(W().mainToolBar->iconSize(), QSize(icon, icon));
    // The height is fixed: 260 below the menu bar, more only where a large
    // tool bar would otherwise cut off the rows.
    const int client = W().window->height() - W().mainMenu->height();
    QCOMPARE(client, gui::ClientHeight());
    // Only sizes 0 to 2 and 7 pin the client height to 260; for 3 and 4 it need only equal
    // ClientHeight().
    if (uiSize <= 2 || uiSize == 7) QCOMPARE(client, 260);
    // Equal minimum and maximum fix the height, and the minimum width equals the narrower width
    // tested.
    QCOMPARE(W().window->minimumHeight(), W().window->maximumHeight());
    QCOMPARE(W().window->minimumWidth(), 510);

    // Rects are in contentPanel coordinates. At width 510 the field spans 10 to 359 (350 wide),
    // its tool bar starts at 364 and the Convert button at 400, ending 10 pixels short of the
    // right edge.
    struct Place {
      QWidget* control;
      QRect rect;  // in the panel
    } const places[] = {
        {W().inputFileLabel, {10, 5, 350, 20}},
        {W().inputFileField, {10, 20, width - 160, 20}},
        {W().inputFileToolBar, {width - 146, 19, 24, 24}},
        {W().outputFolderLabel, {10, 45, 350, 20}},
        {W().outputFolderList, {10, 60, width - 160, 21}},
        {W().outputFolderToolBar, {width - 146, 59, 24, 24}},
        {W().outputFormatLabel, {10, 85, 350, 20}},
        {W().outputFormatList, {10, 100, width - 160, 21}},
        {W().outputFormatToolBar, {width - 146, 99, 24, 24}},
        {W().convertButton, {width - 110, 20, 100, 100}},
    };
    const QRect panel = ClientRect(W().contentPanel);
    QVERIFY(W().mainToolBar->height() >= icon);
    for (const Place& p : places) {
      // Geometry must match exactly, so any change to a control's size or margin has to be made in
      // this table too.
      QCOMPARE(p.control->geometry(), p.rect);
      // Nothing is cut off by the panel.
      QVERIFY2(QRect(QPoint(0, 0), panel.size()).contains(p.rect),
               qPrintable(QString("%1 in a panel of %2 x %3 (window %4)").arg(p.control->objectName()).arg(panel.width()).arg(panel.height()).arg(W().window->height())));
    }
    // The notice stays at its place, under the rows and over the status bar.
    const QRect notice = ClientRect(W().noticeLabel);
    // The notice sits 70 pixels above the client bottom, which is y 190 in the usual 260-pixel
    // client area.
    QCOMPARE(notice, QRect(10, client - 70, 350, 20));
    QVERIFY(notice.top() >= panel.top() + 123);
    QVERIFY(notice.bottom() < ClientRect(W().statusBar).top());
    // Every text fits its 20-pixel row.
    for (QLabel* label : {W().inputFileLabel, W().outputFolderLabel, W().outputFormatLabel, W().noticeLabel}) {
      QVERIFY(label->sizeHint().height() <= 20);
      QVERIFY(label->sizeHint().width() <= 350);
    }
    QVERIFY(W().inputFileField->fontMetrics().height() <= W().inputFileField->height() - 4);
  }

  void menusAndToolBars() {
    // Each action becomes "-" for a separator or "text|shortcut", so an entry with no shortcut
    // ends in a bare "|".
    auto entries = [](const QList<QAction*>& actions) {
      QStringList texts;
      for (QAction* a : actions) texts << (a->isSeparator() ? "-" : a->text() + "|" + a->shortcut().toString());
      return texts;
    };
    QList<QAction*> menus = W().mainMenu->actions();
    QCOMPARE(menus.size(), 3);
    QCOMPARE(menus[0]->text(), QString("&File"));
    QCOMPARE(entries(menus[0]->menu()->actions()),
             QStringList({"New|Ctrl+N", "-", "Add Input File...|", "Select Output Folder...|", "-", "Exit|Alt+X"}));
    QCOMPARE(menus[1]->text(), QString("&Converter"));
    QCOMPARE(entries(menus[1]->menu()->actions()),
             QStringList({"Convert|F5", "-", "Find a File Converter...|", "-", "Preferences...|"}));
    QCOMPARE(menus[2]->text(), QString("&Help"));
    QCOMPARE(entries(menus[2]->menu()->actions()),
             QStringList({"User Manual...|F1", "-", "Send Feedback|", "Visit the Program's Homepage|",
                          "Check For a New Version|", "-", "About...|"}));
    QStringList bar;
    for (QAction* a : W().mainToolBar->actions()) {
      if (a->isSeparator()) {
        bar << "-";
        continue;
      }
      // Each tool-bar button must carry its action's tool tip both as its own tool tip and as its
      // accessible name.
      QWidget* button = W().mainToolBar->widgetForAction(a);
      QCOMPARE(button->toolTip(), a->toolTip());
      QCOMPARE(button->accessibleName(), a->toolTip());
      bar << a->toolTip();
    }
    QCOMPARE(bar, QStringList({"New", "Add Input File...", "Select Output Folder...", "-", "Preferences...", "-",
                               "Convert", "-", "User Manual...", "Send Feedback", "Visit the Program's Homepage",
                               "Check For a New Version"}));
  }

  // One action per command number, shared by its menu entry, its buttons and
  // its shortcut.
  void commandTable_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("shortcut");
    // fieldToolBar names which field's small tool bar holds the command, if any: input, folder or
    // format.
    QTest::addColumn<QString>("fieldToolBar");
    QTest::newRow("0 New") << 0 << "Ctrl+N" << "";
    QTest::newRow("3 Exit") << 3 << "Alt+X" << "";
    QTest::newRow("5 input file") << 5 << "" << "input";
    QTest::newRow("7 output folder") << 7 << "" << "folder";
    QTest::newRow("8 format options") << 8 << "" << "format";
    QTest::newRow("14 Convert") << 14 << "F5" << "";
    QTest::newRow("16 converter") << 16 << "" << "";
    QTest::newRow("17 Preferences") << 17 << "" << "";
    QTest::newRow("18 Manual") << 18 << "F1" << "";
    QTest::newRow("20 F10") << 20 << "F10" << "";
    QTest::newRow("21 Feedback") << 21 << "" << "";
    QTest::newRow("22 Homepage") << 22 << "" << "";
    QTest::newRow("23 Updates") << 23 << "" << "";
    QTest::newRow("24 About") << 24 << "" << "";
  }
  void commandTable() {
    QFETCH(int, command);
    QFETCH(QString, shortcut);
    QFETCH(QString, fieldToolBar);
    // Being on the window's own action list lets a shortcut fire even for a command that no menu
    // or button shows.
    QAction* action = gui::CommandAction(command);
    QVERIFY(action);
    QCOMPARE(action->shortcut(), QKeySequence(shortcut));
    QVERIFY(W().window->actions().contains(action));
    int uses = 0;
    // uses counts every place the action appears: each top menu's entries, the main tool bar and,
    // further down, a field's tool bar.
    for (QAction* menu : W().mainMenu->actions()) uses += menu->menu()->actions().count(action);
    uses += W().mainToolBar->actions().count(action);
    QToolBar* field = fieldToolBar == "input"    ? W().inputFileToolBar
                      : fieldToolBar == "folder" ? W().outputFolderToolBar
                      : fieldToolBar == "format" ? W().outputFormatToolBar
                                                 : nullptr;
    if (field) {
      // A field's tool bar holds this one action and nothing else, and its button takes focus by
      // Tab only.
      QCOMPARE(field->actions(), QList<QAction*>({action}));
      QToolButton* button = qobject_cast<QToolButton*>(field->widgetForAction(action));
      QCOMPARE(button->accessibleName(), action->toolTip());
      QCOMPARE(button->focusPolicy(), Qt::TabFocus);
      ++uses;
    }
    // F10 alone lives nowhere but on the window; every other number has a place to click.
    QCOMPARE(uses == 0, command == 20);
    if (command != 20) QVERIFY(!action->icon().isNull());
  }

  // Ctrl+N runs first, so F5 then finds an empty field and shows its one warning.
  void shortcutsAct() {
    // Ctrl+N: a new session.
    W().inputFileField->setText("left over");
    gui::SetStatusText("busy");
    QTest::keyClick(W().window, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(W().inputFileField->text(), QString());
    QCOMPARE(W().statusText->text(), QString("Ready"));
    // F5: Convert, which finds no input here.
    {
      test::BoxAnswerer boxes;
      QTest::keyClick(W().window, Qt::Key_F5);
      QCOMPARE(boxes.seen.size(), size_t{1});
      QCOMPARE(W().statusText->text(), QString("Conversion stopped"));
    }
    // F1 and the two Help entries hand their targets to the desktop.
    W().window->activateWindow();
    // After the warning closes, the window is made active again, and the test waits until it is so
    // the next keys reach it.
    QVERIFY(QTest::qWaitForWindowActive(W().window));
    UrlCatcher urls;
    QTest::keyClick(W().window, Qt::Key_F1);
    gui::CommandAction(21)->trigger();
    gui::CommandAction(22)->trigger();
    // F1, command 21 and command 22 fire in that order, giving the caught URLs at index 0, 1 and
    // 2. F1's target is a file resolved against the current directory.
    QCOMPARE(urls.opened.size(), 3);
    QCOMPARE(urls.opened[0], QUrl::fromLocalFile(QDir::current().absoluteFilePath("tornquil.chm")));
    QCOMPARE(urls.opened[1].scheme(), QString("mailto"));
    QCOMPARE(urls.opened[1].path(), QString("support@vellumark.example"));
    QCOMPARE(urls.opened[1].query(QUrl::FullyDecoded), QString("subject=Vellumark PCX to BMP 2.7 Feedback"));
    QCOMPARE(urls.opened[2], QUrl("http://www.vellumark.example/tornquil/"));
    // Alt+X ends the main loop.
    QTimer::singleShot(0, [] { QTest::keyClick(W().window, Qt::Key_X, Qt::AltModifier); });
    // The zero-delay Alt+X runs once exec() below has its loop going. If Alt+X fails to end that
    // loop, this timer ends it with 7 after 3 seconds, so the failure shows in the comparison
    // instead of a hang.
    QTimer::singleShot(3000, [] { QCoreApplication::exit(7); });
    QCOMPARE(QApplication::exec(), 0);
  }

  // The short wait gives any menu activation that F10 might cause time to show before the checks.
  void f10DoesNothing() {
    W().inputFileField->setText("kept");
    QTest::keyClick(W().window, Qt::Key_F10);
    QTest::qWait(50);
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(!W().mainMenu->activeAction());
    QVERIFY(!W().mainMenu->hasFocus());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(W().inputFileField));
    QCOMPARE(W().inputFileField->text(), QString("kept"));
  }

  void accessibleNamesAndFocusOrder() {
    QCOMPARE(W().inputFileField->accessibleName(), QString("Input File:"));
    QCOMPARE(W().outputFolderList->accessibleName(), QString("Output Folder:"));
    QCOMPARE(W().outputFormatList->accessibleName(), QString("Output Format:"));
    QCOMPARE(W().convertButton->accessibleName(), QString("Convert"));
    // Each field tool bar holds one action, so the widget for its first action is the button that
    // Tab should reach.
    auto button = [](QToolBar* bar) { return bar->widgetForAction(bar->actions().value(0)); };
    const QList<QWidget*> rows = {W().inputFileField,  button(W().inputFileToolBar),   W().outputFolderList,
                                  button(W().outputFolderToolBar), W().outputFormatList,
                                  button(W().outputFormatToolBar), W().convertButton};
    W().inputFileField->setFocus();
    // Starting in the input field, each Tab must move exactly one step along the rows, ending on
    // the Convert button.
    for (int i = 1; i < rows.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), rows[i]);
    }
  }

  // Three dropped files: the first is taken, the rest ignored; files the
  // program cannot read are not taken at all.
  void drop_data() {
    // A readable b.pcx behind a.bmp is still refused, because only the first name is judged. An
    // upper-case extension counts as .pcx.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("taken");
    QTest::newRow("three files") << QStringList{"a.pcx", "b.pcx", "c.pcx"} << "a.pcx";
    QTest::newRow("upper-case extension") << QStringList{"PHOTO.PCX"} << "PHOTO.PCX";
    QTest::newRow("another format first") << QStringList{"a.bmp", "b.pcx"} << "";
    QTest::newRow("empty file") << QStringList{"empty.pcx"} << "";
    QTest::newRow("folder") << QStringList{"pictures"} << "";
  }
  void drop() {
    QFETCH(QStringList, names);
    QFETCH(QString, taken);
    test::TempDir dir;
    QList<QUrl> urls;
    for (const QString& name : names) {
      std::string path = dir / name.toStdString();
      // "pictures" becomes a folder and "empty.pcx" a zero-byte file; every other name gets a few
      // bytes so it is not empty.
      if (name == "pictures") QDir().mkpath(QString::fromStdString(path));
      else WriteFile(path, name == "empty.pcx" ? "" : "not empty");
      urls << QUrl::fromLocalFile(QString::fromStdString(path));
    }
    W().inputFileField->setText("before");
    // The events do not take the mime data, so it stays alive through both sends and is deleted
    // afterwards.
    auto* data = new QMimeData;
    data->setUrls(urls);
    QPoint at = W().window->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(W().window, &enter);
    // The enter is accepted in every row, refused drops included, so the files are judged only at
    // the drop.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(W().window, &drop);
    delete data;

    // A refused drop keeps the field's old text and adds nothing to g_inputFiles.
    if (taken.isEmpty()) {
      QCOMPARE(W().inputFileField->text(), QString("before"));
      QVERIFY(engine::g_inputFiles.empty());
      return;
    }
    std::string path = dir / taken.toStdString();
    QCOMPARE(engine::g_inputFiles.size(), size_t{1});
    QCOMPARE(engine::g_inputFiles.begin()->first, path);
    QCOMPARE(W().inputFileField->text(), QString::fromStdString(path));
    // Nothing was chosen as output folder, so the input's folder is proposed.
    QCOMPARE(engine::g_context.OutputFolder, dir.path());
    // The proposed folder is dir.path() itself, which outputFolderRequester shows ends in "/", and
    // it also goes first in the history.
    QCOMPARE(W().outputFolderList->currentText(), QString::fromStdString(dir.path()));
    QCOMPARE(gui::RecentOutputFolder(0), dir.path());
  }

  void history_data() {
    QTest::addColumn<int>("keep");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("after");
    // With keep 3, adding D to A, B, C puts D first and cuts C. b matches B ignoring case and
    // replaces it with the new spelling. With keep 2, the C beyond the limit is not matched, so it
    // counts as new and B is cut.
    QTest::newRow("new folder first") << 3 << "A\tB\tC" << "D" << "D\tA\tB";
    QTest::newRow("other spelling replaces") << 3 << "A\tB\tC" << "b" << "b\tA\tC";
    QTest::newRow("first again") << 3 << "A\tB\tC" << "a" << "a\tB\tC";
    QTest::newRow("keeps one") << 1 << "A\tB" << "D" << "D";
    QTest::newRow("looks at the kept part only") << 2 << "A\tB\tC" << "C" << "C\tA";
    // An empty history takes the folder alone. Blanks around names are trimmed and empty names
    // between tabs are dropped. Case matching also covers non-ASCII letters such as Ä and ä, and
    // an empty folder leaves the history as it was.
    QTest::newRow("empty history") << 5 << "" << "/pics/" << "/pics/";
    QTest::newRow("blanks trimmed, empties dropped") << 5 << " A \t\tB" << "D" << "D\tA\tB";
    QTest::newRow("non-ASCII case") << 5 << "/Bilder/Ärger/\t/x/" << "/bilder/ärger/" << "/bilder/ärger/\t/x/";
    QTest::newRow("empty folder changes nothing") << 3 << "A\tB" << "" << "A\tB";
  }
  void history() {
    QFETCH(int, keep);
    QFETCH(QString, before);
    QFETCH(QString, folder);
    QFETCH(QString, after);
    S().OutFoldersNumber = static_cast<settings::Byte>(keep);
    S().RecentOutFolders = before.toStdString();
    // RememberOutputFolder returns 1 when it stored a folder and 0 for an empty one.
    QCOMPARE(gui::RememberOutputFolder(folder.toStdString()), folder.isEmpty() ? 0 : 1);
    QCOMPARE(QString::fromStdString(S().RecentOutFolders), after);

    // The list shows the history with its pictures; the current folder is chosen.
    engine::g_context.OutputFolder = folder.toStdString();
    // The list is rebuilt from the history with an icon per entry; when the history is empty, the
    // list checks are skipped.
    gui::FillOutputFolderList();
    QStringList shown;
    for (int i = 0; i < W().outputFolderList->count(); ++i) {
      shown << W().outputFolderList->itemText(i);
      QVERIFY(!W().outputFolderList->itemIcon(i).isNull());
    }
    QStringList expected = after.split('\t', Qt::SkipEmptyParts);
    if (!expected.isEmpty()) {
      QCOMPARE(shown, expected);
      if (!folder.isEmpty()) QCOMPARE(W().outputFolderList->currentText(), folder);
    }
  }

  void newSessionKeepsTheHistory() {
    S().RecentOutFolders = "/a/\t/b/";
    engine::g_context.OutputFolder = "/b/";
    gui::FillOutputFolderList();
    W().inputFileField->setText("/x/y.pcx");
    // Command 0 clears the input, the selected folder and OutputFolder, but both history entries
    // stay in the list.
    gui::CommandAction(0)->trigger();
    QCOMPARE(W().inputFileField->text(), QString());
    QCOMPARE(W().outputFolderList->currentText(), QString());
    QCOMPARE(W().outputFolderList->count(), 2);
    QCOMPARE(engine::g_context.OutputFolder, std::string());
    QCOMPARE(W().statusText->text(), QString("Ready"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(W().inputFileField));
    // Picking an entry makes it the output folder.
    W().outputFolderList->setFocus();
    // Down selects an entry, and selecting alone is enough to set OutputFolder to its text.
    QTest::keyClick(W().outputFolderList, Qt::Key_Down);
    QCOMPARE(engine::g_context.OutputFolder, W().outputFolderList->currentText().toStdString());
  }

  void outputFolderRequester() {
    test::TempDir dir;
    QDir().mkpath(QString::fromStdString(dir / "out"));
    S().RecentOutFolders = "/elsewhere/";
    QString title, start;
    // The requester is modal, so trigger() below returns only after this step has filled it in and
    // accepted it from inside the dialog's own loop.
    test::Poller requester([&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return false;
      title = dialog->windowTitle();
      start = dialog->directory().absolutePath();
      dialog->selectFile(QString::fromStdString(dir / "out"));
      // accept is invoked as a slot by name, closing the dialog the way a user's OK would.
      QMetaObject::invokeMethod(dialog, "accept");
      return true;
    });
    engine::g_context.OutputFolder = dir.path();
    gui::CommandAction(7)->trigger();
    QVERIFY(requester.done());
    QCOMPARE(title, QString("Select Output Folder"));
    // The requester must open at the current OutputFolder; QDir reports that folder without its
    // trailing "/", hence start + "/".
    QCOMPARE(start + "/", QString::fromStdString(dir.path()));
    // Chosen folders end in "/", like the ones proposed from an input file.
    QCOMPARE(engine::g_context.OutputFolder, dir / "out/");
    // The chosen folder goes in front of "/elsewhere/", separated by a tab.
    QCOMPARE(QString::fromStdString(S().RecentOutFolders), QString::fromStdString(dir / "out/\t/elsewhere/"));
    QCOMPARE(W().outputFolderList->currentText(), QString::fromStdString(dir / "out/"));
  }

  void formatListSetsTheOutputFormat() {
    // "tga" only has to differ from the expected result. Emitting activated stands in for a user's
    // pick, which setting the current index would not do.
    S().OutputFormat = "tga";
    // The user picks the list's one entry.
    emit W().outputFormatList->activated(0);
    QCOMPARE(S().OutputFormat, std::string("bmp"));
  }

  void inputRequester() {
    // The program's filter is text|pattern pairs joined by "|". QtNameFilters turns each pair into
    // "text (pattern)", joins them with ";;" and writes *.* as *.
    QCOMPARE(gui::InputFileFilter(),
             std::string("All Supported Files|*.pcx|ZSoft Paintbrush File|*.pcx|All Files (*.*)|*.*"));
    QCOMPARE(gui::QtNameFilters(gui::InputFileFilter()),
             QString("All Supported Files (*.pcx);;ZSoft Paintbrush File (*.pcx);;All Files (*)"));
    test::TempDir dir;
    std::string picture = dir / "Scan.PCX";
    WriteFile(picture, "not empty");
    QString title;
    QStringList filters;
    QString startFile;
    test::Poller requester([&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return false;
      title = dialog->windowTitle();
      filters = dialog->nameFilters();
      // The first selected file when the requester opens shows where it starts: the earlier
      // InputPath.
      startFile = dialog->selectedFiles().value(0);
      dialog->selectFile(QString::fromStdString(picture));
      QMetaObject::invokeMethod(dialog, "accept");
      return true;
    });
    engine::g_context.InputPath = dir / "earlier.pcx";
    gui::CommandAction(5)->trigger();
    QVERIFY(requester.done());
    QCOMPARE(title, QString("Select Input Files"));
    QCOMPARE(filters.value(0), QString("All Supported Files (*.pcx)"));
    QCOMPARE(startFile, QString::fromStdString(dir / "earlier.pcx"));
    QCOMPARE(W().inputFileField->text(), QString::fromStdString(picture));
    // The picture chosen in the requester, upper-case extension and all, must be in g_inputFiles
    // exactly once.
    QCOMPARE(engine::g_inputFiles.count(picture), size_t{1});
    // The next requester starts afresh unless a Convert comes between.
    QCOMPARE(engine::g_context.InputPath, std::string());
  }

 private:
  test::TempDir home_;
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
