#pragma once
// The small window a conversion runs behind: the file being converted, a
// progress bar and an OK button that is enabled once the run has ended.
#include <functional>

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tq::gui {

class ProgressWindow : public QWidget {
 public:
  explicit ProgressWindow(QWidget* owner);

  QLabel* fileText() const { return fileText_; }
  QProgressBar* progressBar() const { return progressBar_; }
  QPushButton* okButton() const { return okButton_; }

  // A close request (the window's close button, Escape) goes here; the
  // window itself only closes when its owner destroys it.
  std::function<void()> onCloseRequest;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLabel* fileText_;
  QProgressBar* progressBar_;
  QPushButton* okButton_;
};

}  // namespace tq::gui
