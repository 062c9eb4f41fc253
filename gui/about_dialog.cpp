/*
 * Builds and shows the About box as a dialog that is modal by hand. Opening it disables the main
 * window, and its finished signal enables the main window again and schedules the box for
 * deletion. A QPointer keeps at most one box alive, so a second request only brings the open box
 * forward. The box shows a banner, the title with version, the company notice, two flat link
 * buttons that pass a web address and a mailto address to OpenDocument, and an OK button that
 * Return, Enter and Escape also click.
 */
#include <QDialog>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>

#include "app/build_info.h"
#include "gui/desktop.h"
#include "gui/message_boxes.h"
#include "gui/themes.h"
#include "text/text_table.h"

namespace tq::gui {
namespace {

// Looks up `key` in `group` of the language table and converts the UTF-8 result for Qt.
QString Text(std::string_view group, std::string_view key) {
  return QString::fromStdString(text::LangText(group, key));
}

// A web or mail address to click: blue, also under the mouse, and a button
// for the keyboard and for screen readers.
QPushButton* AddLink(QWidget* parent, const QRect& place, const std::string& shown, const std::string& target) {
  // The button is parented, so Qt deletes it with the dialog.
  auto* link = new QPushButton(QString::fromStdString(shown), parent);
  link->setGeometry(place);
  link->setFlat(true);
  link->setAutoDefault(false);
  link->setCursor(Qt::PointingHandCursor);
  // The transparent 1-pixel border has the same width as the dotted focus border, so the text does
  // not shift when focus arrives.
  link->setStyleSheet(
      "QPushButton { color: rgb(0, 0, 255); text-decoration: underline; text-align: left;"
      " border: 1px solid transparent; padding: 0 1px; background: transparent; }"
      "QPushButton:hover { color: rgb(0, 0, 255); }"
      "QPushButton:focus { border: 1px dotted rgb(0, 0, 255); }");
  link->setAccessibleName(QString::fromStdString(shown));
  // `target` is captured by value because the lambda outlives this call and the reference
  // parameter.
  QObject::connect(link, &QPushButton::clicked, [target] { OpenDocument(target); });
  return link;
}

class AboutBox : public QDialog {
 public:
  explicit AboutBox(QWidget* owner) : QDialog(owner) {
    setObjectName("AboutBox");
    // OK, Enter, Escape and a close request all end here.
    connect(this, &QDialog::finished, this, [this] {
      EnableMainWindow();
      deleteLater();
    });
    setWindowTitle(Text("About", "Title"));
    setFixedSize(360, 240);

    auto* banner = new QLabel(this);
    banner->setObjectName("banner");
    banner->setGeometry(0, 0, 360, 40);
    banner->setPixmap(QPixmap::fromImage(AboutBanner));
    // The picture itself has no text, so screen readers get the title with version here.
    banner->setAccessibleName(QString::fromStdString(app::TitleWithVersion()));

    auto* frame = new QFrame(this);
    frame->setGeometry(0, 40, 360, 150);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);

    auto* title = new QLabel(QString::fromStdString(app::TitleWithVersion()), this);
    title->setGeometry(20, 50, 320, 20);
    title->setAlignment(Qt::AlignCenter);
    auto* notice = new QLabel(QString::fromStdString(app::CompanyNotice()), this);
    notice->setGeometry(20, 70, 320, 20);
    notice->setAlignment(Qt::AlignCenter);

    auto* webLabel = new QLabel(Text("About", "Website"), this);
    webLabel->setGeometry(80, 100, 60, 20);
    auto* mailLabel = new QLabel(Text("About", "Email"), this);
    mailLabel->setGeometry(80, 120, 50, 20);
    QPushButton* web = AddLink(this, {140, 100, 215, 20}, app::WebSite(), app::WebSite());
    web->setObjectName("web link");
    QPushButton* mail = AddLink(this, {140, 120, 215, 20}, app::SupportMail(), "mailto:" + app::SupportMail());
    mail->setObjectName("mail link");
    // A mnemonic in either label moves the focus to its link button.
    webLabel->setBuddy(web);
    mailLabel->setBuddy(mail);

    ok_ = new QPushButton(Text("Dialog", "OK"), this);
    ok_->setObjectName("OK");
    ok_->setGeometry(140, 200, 80, 25);
    ok_->setDefault(true);
    // accept emits finished, which runs the clean-up connected above.
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    // Enter and Escape are OK, wherever the focus is.
    for (QKeySequence key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Escape)})
      connect(new QShortcut(key, this), &QShortcut::activated, ok_, &QPushButton::click);
    setTabOrder(web, mail);
    setTabOrder(mail, ok_);
  }
  QPushButton* ok() const { return ok_; }

 private:
  QPushButton* ok_;
};

// Null both before the first open and after the box deletes itself.
QPointer<AboutBox> g_aboutBox;

}  // namespace

void OpenAboutBox() {
  if (g_aboutBox) {
    g_aboutBox->activateWindow();
    return;
  }
  // Built only after the check above, so two boxes never exist at once.
  g_aboutBox = new AboutBox(MainWindowWidget());
  DisableMainWindow();
  // A window of its own stays usable while the window that owns it is not.
  g_aboutBox->setEnabled(true);
  g_aboutBox->show();
  g_aboutBox->activateWindow();
  // OK gets the first focus, so Space or Enter closes the box at once.
  g_aboutBox->ok()->setFocus();
}

}  // namespace tq::gui
