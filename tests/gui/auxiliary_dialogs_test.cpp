// The About box, the find-a-converter window and the uninstall page, driven
// by keys and clicks; what they open is seen by a stand-in opener on PATH.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "engine/conversion_context.h"
#include "gui/desktop.h"
#include "gui/find_converter_dialog.h"
#include "gui/message_boxes.h"
#include "gui/themes.h"
#include "gui/uninstall_page.h"
#include "gui/main_window.h"
#include "tests/gui/gui_test_support.h"
#include "tests/support/fake_opener.h"
#include "text/text_table.h"

using namespace tq;

namespace {

// Finds a visible top-level window by object name and skips a hidden one with the same name, so a
// dialog that is closed but not yet destroyed counts as gone. It returns null when nothing matches
// or when the match is not a QDialog.
QDialog* Window(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name && w->isVisible()) return qobject_cast<QDialog*>(w);
  return nullptr;
}

// Returns null when the window itself is null, instead of calling findChild on it.
template <class T>
T* Child(QWidget* window, const char* name) {
  return window ? window->findChild<T*>(name) : nullptr;
}

// Every control a user can reach tells a screen reader its name.
QStringList ControlsWithoutName(QWidget* window) {
  // Only controls that can take focus are checked. Any whose accessible name is empty or only
  // blanks is listed by class name, so a failure shows what kind of control it was.
  QStringList missing;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->focusPolicy() == Qt::NoFocus) continue;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    if (!a || a->text(QAccessible::Name).trimmed().isEmpty()) missing << w->metaObject()->className();
  }
  return missing;
}

// The window once it is shown and has the keyboard.
QDialog* Opened(const char* name) {
  // Polls every 10 ms for up to 200 rounds, about two seconds, and gives null if the window never
  // becomes active.
  QDialog* w = Window(name);
  // The offscreen platform cannot tell qWaitForWindowActive; ask the window.
  for (int i = 0; w && !w->isActiveWindow() && i < 200; ++i) QTest::qWait(10);
  return w && w->isActiveWindow() ? w : nullptr;
}

// Types text as keys, letters beyond ASCII included.
void Type(QWidget* field, const QString& text) {
  // Characters below 0x80 go through keyClick as Latin-1. Others are sent as a key event with
  // Key_unknown that carries the character as its text.
  for (QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(field, c.toLatin1());
    } else {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(field, &press);
    }
  }
}

// Pixels of a control as drawn on its window.
QImage Drawn(QWidget* w) {
  // Grabs the region of the control's geometry from its window and converts it to RGB32, so
  // pixelColor reads plain opaque colours.
  return w->window()->grab(w->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The ways a row can press or close a dialog; Click and Space act on a button, and the rest do not
// need one.
enum class Act { Click, Enter, Return, Escape, CloseRequest, Space };

// Keys go to the widget with focus, or to the window when nothing has focus, so button may be null
// for them. Pending events are processed afterwards, so the dialog has reacted before the caller
// checks.
void Do(QWidget* window, QAbstractButton* button, Act act) {
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
  switch (act) {
    case Act::Click: QTest::mouseClick(button, Qt::LeftButton); break;
    case Act::Enter: QTest::keyClick(target, Qt::Key_Enter); break;
    case Act::Return: QTest::keyClick(target, Qt::Key_Return); break;
    case Act::Escape: QTest::keyClick(target, Qt::Key_Escape); break;
    case Act::CloseRequest: window->close(); break;
    case Act::Space: QTest::keyClick(button, Qt::Key_Space); break;
  }
  QApplication::processEvents();
}

}  // namespace

// Registers Act with Qt's meta-type system, so QTest data columns can hold it.
Q_DECLARE_METATYPE(Act)

class AuxiliaryDialogsTest : public QObject {
  Q_OBJECT

 private:
  // Temporary folder used as the private settings location for the whole test case.
  test::TempDir home_;
  // Each message box the GUI asked for, recorded by the handler set in initTestCase; cleared
  // before each row.
  std::vector<gui::BoxRequest> boxes_;

  // Runs the event loop five times with 10 ms waits, so queued work such as closing and deleting a
  // dialog can finish before the checks.
  void Settle() {
    for (int i = 0; i < 5; ++i) {
      QApplication::processEvents();
      QTest::qWait(10);
    }
  }

 private slots:
  // Starts the desktop once for all rows and waits until the main window is active. The handler
  // records each box and returns true, so no box blocks a row.
  void initTestCase() {
    test::UsePrivateSettingsFolder(home_);
    gui::StartDesktop();
    QTRY_VERIFY(gui::MainWindowWidget()->isActiveWindow());
    gui::SetBoxHandler([this](const gui::BoxRequest& box) {
      boxes_.push_back(box);
      return true;
    });
  }
  // Removes the handler before the desktop ends, so nothing calls back into this object
  // afterwards.
  void cleanupTestCase() {
    gui::SetBoxHandler({});
    gui::EndDesktop();
  }
  // An enabled main window at the start of each row shows that the previous row left no modal
  // dialog open.
  void init() {
    boxes_.clear();
    QVERIFY(gui::MainWindowEnabled());
  }
  void cleanup() {
    // Whatever a failed row left open goes, so that the next starts afresh.
    for (const char* name : {"AboutBox", "FindConverter"})
      if (QDialog* w = Window(name)) w->reject();
    Settle();
  }

  void aboutBoxLayout() {
    // Menu Help, "About...".
    gui::CommandAction(24)->trigger();
    QDialog* box = Opened("AboutBox");
    QVERIFY(box);
    QVERIFY(!gui::MainWindowEnabled());
    QVERIFY(box->isEnabled());
    QCOMPARE(box->windowTitle(), QString("About..."));
    QCOMPARE(box->size(), QSize(360, 240));
    QCOMPARE(box->parentWidget(), gui::MainWindowWidget());
    QCOMPARE(Child<QLabel>(box, "banner")->geometry(), QRect(0, 0, 360, 40));
    QCOMPARE(Child<QLabel>(box, "banner")->pixmap().size(), QSize(360, 40));
    QCOMPARE(Child<QPushButton>(box, "OK")->geometry(), QRect(140, 200, 80, 25));
    QCOMPARE(Child<QPushButton>(box, "web link")->geometry(), QRect(140, 100, 215, 20));
    QCOMPARE(Child<QPushButton>(box, "mail link")->geometry(), QRect(140, 120, 215, 20));
    QStringList texts;
    // Labels with empty text, such as the banner that shows only a pixmap, are left out; the rest
    // are compared in child order.
    for (QLabel* label : box->findChildren<QLabel*>())
      if (!label->text().isEmpty()) texts << label->text();
    QCOMPARE(texts, (QStringList{"Vellumark PCX to BMP 2.7", "© 2011-2026 Vellumark Software", "Web:", "E-mail:"}));
    QCOMPARE(Child<QPushButton>(box, "web link")->text(), QString("http://www.vellumark.example/"));
    QCOMPARE(Child<QPushButton>(box, "mail link")->text(), QString("support@vellumark.example"));
    QCOMPARE(QApplication::focusWidget(), Child<QPushButton>(box, "OK"));
    QCOMPARE(ControlsWithoutName(box), QStringList());

    // The links are drawn in blue and nothing in them in black.
    for (const char* name : {"web link", "mail link"}) {
      QImage drawn = Drawn(Child<QPushButton>(box, name));
      int blue = 0, dark = 0;
      for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
          QColor c = drawn.pixelColor(x, y);
          // A pixel counts as blue when blue is above 200 while red and green stay below 80. It
          // counts as dark when all three channels are below 100, which black text would produce.
          // More than 20 blue pixels show that the link text was drawn.
          if (c.blue() > 200 && c.red() < 80 && c.green() < 80) ++blue;
          if (c.blue() < 100 && c.red() < 100 && c.green() < 100) ++dark;
        }
      QVERIFY2(blue > 20, name);
      QCOMPARE(dark, 0);
    }
  }

  // One row for each way of closing the box; each must re-enable the main window and open nothing.
  void aboutBoxCloses_data() {
    QTest::addColumn<Act>("act");
    QTest::newRow("OK") << Act::Click;
    QTest::newRow("Enter") << Act::Enter;
    QTest::newRow("Return") << Act::Return;
    QTest::newRow("Escape") << Act::Escape;
    QTest::newRow("close request") << Act::CloseRequest;
  }
  void aboutBoxCloses() {
    QFETCH(Act, act);
    test::FakeOpener opener;
    gui::OpenAboutBox();
    // QPointer reads null once the dialog is destroyed, which the check after Settle relies on.
    QPointer<QDialog> box = Opened("AboutBox");
    QVERIFY(box);
    // Enter is OK even while a link has the focus.
    Child<QPushButton>(box, "web link")->setFocus();
    Do(box, Child<QPushButton>(box, "OK"), act);
    Settle();
    QVERIFY(!box);
    QVERIFY(gui::MainWindowEnabled());
    QVERIFY(opener.AfterAPause().empty());
  }

  // Activating a link opens its address, the mail one with a mailto: prefix, while the box stays
  // open and the main window stays disabled.
  void aboutBoxLinks_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<Act>("act");
    QTest::addColumn<QString>("opened");
    QTest::newRow("web, click") << "web link" << Act::Click << "http://www.vellumark.example/";
    QTest::newRow("web, space") << "web link" << Act::Space << "http://www.vellumark.example/";
    QTest::newRow("mail, click") << "mail link" << Act::Click << "mailto:support@vellumark.example";
  }
  void aboutBoxLinks() {
    QFETCH(QString, link);
    QFETCH(Act, act);
    QFETCH(QString, opened);
    test::FakeOpener opener;
    gui::OpenAboutBox();
    QDialog* box = Opened("AboutBox");
    QVERIFY(box);
    auto* button = Child<QPushButton>(box, link.toUtf8().constData());
    button->setFocus();
    Do(box, button, act);
    QCOMPARE(opener.WaitFor(1), std::vector<std::string>{opened.toStdString()});
    QCOMPARE(Window("AboutBox"), box);  // stays open
    QVERIFY(!gui::MainWindowEnabled());
  }

  // Opens the window twice, so the "pcx" typed and dropped with Escape on the first opening must
  // be gone from From on the second.
  void findConverterLayout() {
    for (int opening = 0; opening < 2; ++opening) {
      // Menu Converter, "Find a File Converter...".
      gui::CommandAction(16)->trigger();
      QDialog* w = Opened("FindConverter");
      QVERIFY(w);
      QCOMPARE(w->windowTitle(), QString("Find a File Converter"));
      QCOMPARE(w->size(), QSize(370, 60));
      QVERIFY(!gui::MainWindowEnabled());
      QVERIFY(w->isEnabled());
      // Fields start empty at every opening, the focus in From.
      QCOMPARE(Child<QLineEdit>(w, "from field")->text(), QString());
      QCOMPARE(Child<QLineEdit>(w, "to field")->text(), QString());
      QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>(w, "from field"));
      QCOMPARE(Child<QLineEdit>(w, "from field")->geometry(), QRect(50, 20, 80, 20));
      QCOMPARE(Child<QLineEdit>(w, "to field")->geometry(), QRect(180, 20, 80, 20));
      QCOMPARE(Child<QPushButton>(w, "Search")->geometry(), QRect(280, 18, 80, 25));
      QCOMPARE(ControlsWithoutName(w), QStringList());
      QTest::keyClicks(Child<QLineEdit>(w, "from field"), "pcx");
      Do(w, nullptr, Act::Escape);
      Settle();
      QVERIFY(!Window("FindConverter"));
      QVERIFY(gui::MainWindowEnabled());
    }
  }

  // From the rows, blanks and punctuation are dropped and letter case is kept, so ".PCX" and "
  // bmp" give PCX-bmp. A field that is empty, or holds nothing alphanumeric, including only
  // non-ASCII letters, brings the warning instead.
  void findConverter_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<Act>("act");
    QTest::addColumn<QString>("opened");  // "" for the warning
    QTest::newRow("dot and blank") << ".PCX" << " bmp" << Act::Enter << "http://www.vellumark.example/find/PCX-bmp/";
    QTest::newRow("click") << "pcx" << "bmp" << Act::Click << "http://www.vellumark.example/find/pcx-bmp/";
    QTest::newRow("symbols") << "j p-g" << "t.i_f" << Act::Return << "http://www.vellumark.example/find/jpg-tif/";
    QTest::newRow("empty To") << "pcx" << "" << Act::Enter << "";
    QTest::newRow("symbols only") << "..." << "bmp" << Act::Click << "";
    QTest::newRow("letters beyond ASCII") << "éü" << "bmp" << Act::Return << "";
  }
  void findConverter() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(Act, act);
    QFETCH(QString, opened);
    test::FakeOpener opener;
    gui::OpenFindConverter();
    QPointer<QDialog> w = Opened("FindConverter");
    QVERIFY(w);
    Type(Child<QLineEdit>(w, "from field"), from);
    // Tab must move the focus from From to To, so both fields can be reached by keyboard.
    QTest::keyClick(Child<QLineEdit>(w, "from field"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>(w, "to field"));
    Type(Child<QLineEdit>(w, "to field"), to);
    Do(w, Child<QPushButton>(w, "Search"), act);
    Settle();
    // A search that goes through opens exactly one address, shows no box, closes the window and
    // re-enables the main window.
    if (!opened.isEmpty()) {
      QCOMPARE(opener.WaitFor(1), std::vector<std::string>{opened.toStdString()});
      QVERIFY(boxes_.empty());
      QVERIFY(!w);
      QVERIFY(gui::MainWindowEnabled());
      return;
    }
    // A rejected search shows one warning through the handler and keeps the window open and modal.
    QCOMPARE(boxes_.size(), size_t{1});
    QCOMPARE(static_cast<int>(boxes_[0].icon), static_cast<int>(gui::BoxIcon::Warning));
    QCOMPARE(boxes_[0].title, std::string("Warning"));
    QCOMPARE(boxes_[0].text, std::string("Please, fill all required fields and try again!"));
    QVERIFY(w && w->isVisible());
    QVERIFY(!gui::MainWindowEnabled());
    // Escape then closes it without a search.
    Do(w, nullptr, Act::Escape);
    Settle();
    QVERIFY(!w);
    QVERIFY(gui::MainWindowEnabled());
    QVERIFY(opener.AfterAPause().empty());
  }

  // Only ASCII letters and digits are kept. Punctuation, blanks, tabs, the two bytes of a
  // non-ASCII UTF-8 character and an embedded NUL are all removed; the NUL is kept in the input by
  // building the string with an explicit length of 3.
  void alphaNumericOnly() {
    QCOMPARE(gui::AlphaNumericOnly(".PCX"), std::string("PCX"));
    QCOMPARE(gui::AlphaNumericOnly(" b-m_p 2\t"), std::string("bmp2"));
    QCOMPARE(gui::AlphaNumericOnly("j\xc3\xa9pg"), std::string("jpg"));
    QCOMPARE(gui::AlphaNumericOnly(std::string("a\0b", 3)), std::string("ab"));
  }

  // The address opens only when the box stays ticked and Next is pressed by a click or by Return.
  // Clearing the box, a close request or Escape opens nothing.
  void uninstallPage_data() {
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<Act>("act");
    QTest::addColumn<bool>("opens");
    QTest::newRow("ticked, Next") << true << Act::Click << true;
    QTest::newRow("ticked, Enter") << true << Act::Return << true;
    QTest::newRow("cleared, Next") << false << Act::Click << false;
    QTest::newRow("ticked, close request") << true << Act::CloseRequest << false;
    QTest::newRow("ticked, Escape") << true << Act::Escape << false;
  }
  void uninstallPage() {
    QFETCH(bool, ticked);
    QFETCH(Act, act);
    QFETCH(bool, opens);
    test::FakeOpener opener;
    QString failure;
    // The page runs a loop of its own: act on it from inside that loop.
    QTimer::singleShot(0, [&] {
      QDialog* page = Window("UninstallPage");
      auto* full = Child<QCheckBox>(page, "full uninstall");
      auto* next = Child<QPushButton>(page, "Next");
      if (!page || !full || !next) {
        failure = "no page";
        // Without a page nothing would end the loop, so it is ended here so that ShowUninstallPage
        // returns.
        QApplication::exit(1);
        return;
      }
      // Each failing check overwrites failure with its own tag, so only the last one is reported.
      if (page->windowTitle() != "Uninstall" || page->size() != QSize(300, 100)) failure = "title or size";
      if (!full->isChecked() || full->text() != "Full Uninstall - Visit Uninstall Center") failure = "check box";
      if (full->geometry() != QRect(30, 20, 250, 20) || next->geometry() != QRect(200, 60, 80, 25))
        failure = "geometry";
      if (!ControlsWithoutName(page).isEmpty()) failure = "names";
      // The box starts ticked, so one click clears it for the rows that want it cleared.
      if (!ticked) QTest::mouseClick(full, Qt::LeftButton);
      Do(page, next, act);
    });
    gui::ShowUninstallPage();
    QCOMPARE(failure, QString());
    if (opens)
      QCOMPARE(opener.WaitFor(1), std::vector<std::string>{"http://www.vellumark.example/tornquil/uninstall.html"});
    else
      QVERIFY(opener.AfterAPause().empty());
  }
};

// Creates the application object and runs the slots of this class as test functions.
QTEST_MAIN(AuxiliaryDialogsTest)
#include "auxiliary_dialogs_test.moc"
