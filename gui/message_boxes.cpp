#include "gui/message_boxes.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QUrl>

#include "gui/desktop.h"
#include "platform/shell.h"
#include "platform/text_util.h"
#include "text/text_table.h"

namespace tq::gui {
namespace {

bool RealBox(const BoxRequest& request) {
  static constexpr QMessageBox::Icon kIcons[] = {QMessageBox::Information, QMessageBox::Warning,
                                                 QMessageBox::Critical, QMessageBox::Question};
  QWidget* parent = QApplication::activeWindow() ? QApplication::activeWindow() : MainWindowWidget();
  // The texts keep CR LF line breaks; a box wants plain line feeds.
  QMessageBox box(kIcons[static_cast<int>(request.icon)], QString::fromStdString(request.title),
                  QString::fromStdString(platform::ReplaceAll(request.text, "\r\n", "\n")),
                  request.yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
  box.setAccessibleName(box.windowTitle());
  int answer = box.exec();
  return !request.yesNo || answer == QMessageBox::Yes;
}

BoxHandler& Handler() {
  static BoxHandler handler;
  return handler;
}

std::string WarningTitle() { return text::LangText("Msg", "Warning"); }

}  // namespace

bool ShowMessageBox(const BoxRequest& request) {
  const BoxHandler& handler = Handler();
  return handler ? handler(request) : RealBox(request);
}

BoxHandler SetBoxHandler(BoxHandler handler) {
  std::swap(Handler(), handler);
  return handler;
}

void ShowWarning(const std::string& text) { ShowMessageBox({BoxIcon::Warning, WarningTitle(), text, false}); }

int AskBreakConversion() {
  return ShowMessageBox({BoxIcon::Warning, WarningTitle(), text::LangText("Msg", "Ask break conversion"), true}) ? 1
                                                                                                                : 0;
}

void OpenDocument(const std::string& target) {
  QString t = QString::fromStdString(target);
  bool address = t.startsWith("mailto:", Qt::CaseInsensitive) || t.contains("://");
  // A bare file name is taken relative to the current folder.
  QString file = QDir::current().absoluteFilePath(t);
  QUrl url = address ? QUrl(t, QUrl::TolerantMode) : QUrl::fromLocalFile(file);
  // Platforms without a desktop behind them (offscreen, linuxfb, vnc ...)
  // open nothing themselves; the desktop's opener may still be there.
  if (!QDesktopServices::openUrl(url)) platform::OpenDocument(address ? target : file.toStdString());
}

}  // namespace tq::gui
