#pragma once
// Helpers for the desktop tests: a private settings folder, and hands that
// answer the windows a command opens (message boxes, requesters, the
// progress window) the way a user would, so the code under test stays plain.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/conversion_context.h"
#include "gui/main_window.h"
#include "tests/support/temp_dir.h"

namespace tq::test {

// config.ini and the lock go below a fresh folder; the automatic update
// check stays off (the snapshot tool's run mode) so no test touches a network.
inline void UsePrivateSettingsFolder(const TempDir& dir) {
  setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  engine::g_context.RunMode = "T";
}

// Calls `step` every few milliseconds, from whatever event loop runs, until
// it returns true.
class Poller {
 public:
  explicit Poller(std::function<bool()> step) : step_(std::move(step)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (busy_ || done_) return;
      busy_ = true;  // a step may open a window with a loop of its own
      done_ = step_();
      busy_ = false;
      if (done_) timer_.stop();
    });
    timer_.start();
  }
  bool done() const { return done_; }

 private:
  std::function<bool()> step_;
  QTimer timer_;
  bool busy_ = false;
  bool done_ = false;
};

struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers every message box that opens while it lives with the next button
// of `answers` (OK, then No, when they run out) and keeps what it saw.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(std::vector<QMessageBox::StandardButton> answers = {}) : answers_(std::move(answers)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
    timer_.start();
  }
  std::vector<SeenBox> seen;

 private:
  void Answer() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    seen.push_back({box->windowTitle(), box->text(), box->icon()});
    QMessageBox::StandardButton answer = next_ < answers_.size() ? answers_[next_++] : QMessageBox::Ok;
    QAbstractButton* button = box->button(answer);
    if (!button) button = box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok) : box->button(QMessageBox::No);
    if (button) button->click();
  }
  std::vector<QMessageBox::StandardButton> answers_;
  size_t next_ = 0;
  QTimer timer_;
};

// The progress window while it is open.
inline QWidget* OpenProgressWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "ProgressWindow" && w->isVisible()) return w;
  return nullptr;
}

}  // namespace tq::test
