/*
 * Routes every message box through one replaceable handler. With no handler set, ShowMessageBox
 * shows a modal QMessageBox over the active window and waits for an answer. SetBoxHandler swaps a
 * handler in and returns the previous one.
 */
#include "gui/message_box.h"

#include <QApplication>
#include <QMessageBox>

namespace tq::gui {
namespace {

bool RealBox(const BoxRequest& request) {
  // Indexed by the BoxIcon value, so this order must match the enum: Information, Warning, Error,
  // Question.
  static constexpr QMessageBox::Icon kIcons[] = {QMessageBox::Information, QMessageBox::Warning,
                                                 QMessageBox::Critical, QMessageBox::Question};
  QMessageBox box(kIcons[static_cast<int>(request.icon)], QString::fromStdString(request.title),
                  QString::fromStdString(request.text),
                  request.yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setAccessibleName(box.windowTitle());
  int answer = box.exec();
  return !request.yesNo || answer == QMessageBox::Yes;
}

BoxHandler& Handler() {
  static BoxHandler handler;
  return handler;
}

}  // namespace

bool ShowMessageBox(const BoxRequest& request) {
  const BoxHandler& handler = Handler();
  return handler ? handler(request) : RealBox(request);
}

BoxHandler SetBoxHandler(BoxHandler handler) {
  std::swap(Handler(), handler);
  return handler;
}

}  // namespace tq::gui
