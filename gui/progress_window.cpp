/*
 * Builds a fixed 300 x 110 progress dialog whose close requests (close button, Escape) go to
 * onCloseRequest instead of closing it, while Return or Enter press OK only when it is enabled.
 */
#include "gui/progress_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "text/text_table.h"

namespace tq::gui {

ProgressWindow::ProgressWindow(QWidget* owner) : QWidget(owner, Qt::Dialog) {
  setObjectName("ProgressWindow");
  // The offset of 150, 55 used below for centring is half of this size.
  setFixedSize(300, 110);
  if (owner) setFont(owner->font());
  fileText_ = new QLabel(this);
  fileText_->setGeometry(10, 13, 280, 20);
  progressBar_ = new QProgressBar(this);
  progressBar_->setGeometry(10, 40, 280, 20);
  progressBar_->setTextVisible(false);
  okButton_ = new QPushButton(QString::fromStdString(text::LangText("Dialog", "OK")), this);
  okButton_->setGeometry(110, 75, 80, 25);
  okButton_->setDefault(true);
  okButton_->setAutoDefault(true);
  // The bar is read out by what it measures; the file text reads itself.
  progressBar_->setAccessibleName(QString::fromStdString(text::LangText("Dialog", "Convert Progress")));
  // Centred over the window that owns it.
  if (owner) move(owner->geometry().center() - QPoint(150, 55));
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window open; the owner decides through onCloseRequest whether to
  // destroy it.
  event->ignore();
  if (onCloseRequest) onCloseRequest();
}

void ProgressWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (onCloseRequest) onCloseRequest();
    return;
  }
  // While OK is disabled, Return and Enter fall through to QWidget's default handling.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && okButton_->isEnabled()) {
    okButton_->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace tq::gui
