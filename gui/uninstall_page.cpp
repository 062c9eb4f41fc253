/*
 * Shows a fixed 300 by 100 modal dialog with one checked box and a Next button, all texts taken
 * from the language table, centred on the primary screen. Next opens the uninstall page on the
 * program's web server when the box is still checked, then closes the dialog. RunUninstallPage
 * loads the text table first, then shows the dialog and returns 0.
 */
#include "gui/uninstall_page.h"

#include <QCheckBox>
#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include "app/build_info.h"
#include "gui/desktop.h"
#include "gui/message_boxes.h"
#include "text/text_table.h"

namespace tq::gui {

void ShowUninstallPage() {
  QDialog page;
  page.setObjectName("UninstallPage");
  page.setWindowTitle(QString::fromStdString(text::LangText("Uninstall", "Title")));
  page.setFixedSize(300, 100);

  auto* full = new QCheckBox(QString::fromStdString(text::LangText("Uninstall", "Uninstall Text")), &page);
  full->setObjectName("full uninstall");
  full->setGeometry(30, 20, 250, 20);
  full->setChecked(true);
  auto* next = new QPushButton(QString::fromStdString(text::LangText("Uninstall", "Next")), &page);
  next->setObjectName("Next");
  next->setGeometry(200, 60, 80, 25);
  next->setDefault(true);
  // The lambda holds page and full by reference; it can only run inside page.exec(), while both
  // still exist.
  QObject::connect(next, &QPushButton::clicked, &page, [&] {
    if (full->isChecked()) OpenDocument(app::WebServer() + "/tornquil/uninstall.html");
    page.accept();
  });

  // With no primary screen the dialog keeps the placement the window system gives it. On a 1920 by
  // 1040 area at the origin the centre is (959, 519), so the top-left corner lands at (809, 469).
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->availableGeometry();
    page.move(area.center() - QPoint(page.width() / 2, page.height() / 2));
  }
  full->setFocus();
  // Next, Escape and a close request all end the loop.
  page.exec();
}

int RunUninstallPage(int, char**) {
  // Must come first: every label of the dialog is read from the text table.
  text::LoadTextTable();
  ShowUninstallPage();
  return 0;
}

}  // namespace tq::gui
