// -T [FOLDER]: photographs the main window, filled with example texts, for
// the product pages: tornquil1.jpg at full size and tornquil1x.jpg 180
// pixels wide.
#include <QComboBox>
#include <QEventLoop>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <cstdio>

#include "app/build_info.h"
#include "engine/conversion_context.h"
#include "gui/desktop.h"
#include "gui/main_window.h"
#include "gui/themes.h"
#include "platform/jpeg_writer.h"
#include "platform/system.h"

namespace tq::gui {
namespace {

// 9 on a 0..10 scale, on libjpeg's 0..100.
constexpr int kJpegQuality = 90;
constexpr int kSmallWidth = 180;

// The window as it is on the screen, frame included; where the platform
// cannot read the screen back (no compositor to ask), the window draws
// itself.
QImage OnScreenImage(QWidget* window) {
  QRect frame = window->frameGeometry();
  if (QScreen* screen = window->screen()) {
    QPixmap shot = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    if (!shot.isNull() && shot.size() == frame.size()) return shot.toImage();
  }
  return window->grab().toImage();
}

void DrawWebAddress(QImage& image) {
  QPainter painter(&image);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  QFont font("Tahoma");
  font.setPointSize(8);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.setBackgroundMode(Qt::TransparentMode);
  QString address = QString::fromStdString(app::WebSite());
  QFontMetrics metrics(font, &image);
  int x = image.width() - metrics.horizontalAdvance(address) - 35;
  int y = image.height() - 26;
  // (x, y) is the top left of the text.
  painter.drawText(QPoint(x, y + metrics.ascent()), address);
}

bool Save(const QImage& image, const std::string& path) {
  QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  bool saved = platform::SaveJpeg(path, rgb.constBits(), rgb.width(), rgb.height(),
                                  static_cast<int>(rgb.bytesPerLine()), kJpegQuality);
  if (!saved) std::fprintf(stderr, "%s: cannot write %s\n", platform::ExecutableName().c_str(), path.c_str());
  return saved;
}

void FillWithExamples() {
  const MainWindowControls& c = MainControls();
  const auto& extensions = app::InputExtensions;
  std::string_view extension = extensions[platform::RandomNumber(0, static_cast<int>(extensions.size()) - 1)];
  c.inputFileField->setText(QString::fromStdString("c:\\images\\vellumark." + std::string(extension)));
  c.outputFolderList->addItem("d:\\converted\\");
  c.outputFolderList->setCurrentIndex(c.outputFolderList->count() - 1);
  RefreshControlImages();  // the new entry takes the folder picture
  // Each control takes the focus in turn, as a user tabbing through would
  // leave them; the Convert button keeps it.
  c.outputFormatList->setFocus();
  c.outputFolderList->setFocus();
  c.convertButton->setFocus();
}

}  // namespace

int RunSnapshotTool(int, char**, const std::string& folder) {
  LoadDefaultImages();
  ScanThemes();
  LoadThemeImages(true, true, true);
  engine::g_context.RunMode = std::string(engine::kSnapshotRunMode);

  BuildMainWindow();
  FinishMainWindow();
  QWidget* window = MainWindowWidget();
  window->move(400, 400);
  window->resize(510, 260);
  window->activateWindow();
  window->raise();
  FillWithExamples();

  // Half a second for the window to be drawn and the focus to settle.
  {
    QEventLoop wait;
    QTimer::singleShot(500, &wait, &QEventLoop::quit);
    wait.exec();
  }
  int status = 0;
  if (window->isVisible()) {
    QImage shot = OnScreenImage(window);
    DrawWebAddress(shot);
    int smallHeight = static_cast<int>(std::lround(kSmallWidth / (double(shot.width()) / shot.height())));
    QImage small = shot.scaled(kSmallWidth, smallHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!Save(shot, folder + "tornquil1.jpg") || !Save(small, folder + "tornquil1x.jpg")) status = 1;
  }
  DestroyMainWindow();
  return status;
}

}  // namespace tq::gui
