#include "gui/message_boxes.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QUrl>

#include "gui/desktop.h"
#include "platform/text_util.h"
#include "text/text_table.h"

namespace tq::gui {
namespace {

QString BoxText(const std::string& text) {
  // The texts keep CR LF line breaks; a box wants plain line feeds.
  return QString::fromStdString(platform::ReplaceAll(text, "\r\n", "\n"));
}

QString WarningTitle() { return QString::fromStdString(text::LangText("Msg", "Warning")); }

}  // namespace

void ShowWarning(const std::string& text) {
  QMessageBox box(QMessageBox::Warning, WarningTitle(), BoxText(text), QMessageBox::Ok, MainWindowWidget());
  box.exec();
}

int AskBreakConversion() {
  QWidget* parent = QApplication::activeWindow() ? QApplication::activeWindow() : MainWindowWidget();
  QMessageBox box(QMessageBox::Warning, WarningTitle(), BoxText(text::LangText("Msg", "Ask break conversion")),
                  QMessageBox::Yes | QMessageBox::No, parent);
  return box.exec() == QMessageBox::Yes ? 1 : 0;
}

void OpenDocument(const std::string& target) {
  QString t = QString::fromStdString(target);
  bool address = t.startsWith("mailto:", Qt::CaseInsensitive) || t.contains("://");
  // A bare file name is taken relative to the current folder.
  QUrl url = address ? QUrl(t, QUrl::TolerantMode) : QUrl::fromLocalFile(QDir::current().absoluteFilePath(t));
  (void)QDesktopServices::openUrl(url);
}

}  // namespace tq::gui
