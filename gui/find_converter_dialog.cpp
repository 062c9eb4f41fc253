/*
 * Shows the dialog that asks for a from extension and a to extension. Like the About box, it is
 * modal by hand, and a QPointer keeps only one of them open. Search keeps only the ASCII letters
 * and digits of both fields, stores them in the conversion context and opens the converter search
 * page on the web server. If either result is empty, a warning is shown and the dialog stays open.
 */
#include "gui/find_converter_dialog.h"

#include <QDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>

#include "app/build_info.h"
#include "engine/conversion_context.h"
#include "gui/desktop.h"
#include "gui/message_boxes.h"
#include "text/text_table.h"

namespace tq::gui {
namespace {

// Texts come from the "Custom-Converter" group of the language table.
QString Text(std::string_view key) { return QString::fromStdString(text::LangText("Custom-Converter", key)); }

class FindConverterWindow : public QDialog {
 public:
  explicit FindConverterWindow(QWidget* owner) : QDialog(owner) {
    setObjectName("FindConverter");
    setWindowTitle(Text("Title"));
    setFixedSize(370, 60);
    // Both Search and a close end up here: the main window is enabled and the dialog is deleted
    // later.
    connect(this, &QDialog::finished, this, [this] {
      EnableMainWindow();
      deleteLater();
    });

    auto* fromLabel = new QLabel(Text("From"), this);
    fromLabel->setGeometry(10, 23, 40, 20);
    from_ = new QLineEdit(this);
    from_->setObjectName("from field");
    from_->setGeometry(50, 20, 80, 20);
    fromLabel->setBuddy(from_);
    // The label's text names the field for screen readers.
    from_->setAccessibleName(fromLabel->text());

    auto* toLabel = new QLabel(Text("To"), this);
    toLabel->setGeometry(150, 23, 30, 20);
    to_ = new QLineEdit(this);
    to_->setObjectName("to field");
    to_->setGeometry(180, 20, 80, 20);
    toLabel->setBuddy(to_);
    to_->setAccessibleName(toLabel->text());

    auto* search = new QPushButton(Text("Search"), this);
    search->setObjectName("Search");
    search->setGeometry(280, 18, 80, 25);
    search->setDefault(true);
    connect(search, &QPushButton::clicked, this, &FindConverterWindow::Search);
    // Enter searches from any field; Escape is QDialog's own close.
    for (QKeySequence key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)})
      connect(new QShortcut(key, this), &QShortcut::activated, search, &QPushButton::click);
  }
  QLineEdit* from() const { return from_; }

 private:
  // For example, ".PNG" and "j p g" become "PNG" and "jpg", and the page opened is WebServer() +
  // "/find/PNG-jpg/".
  void Search() {
    if (!ReadConverterPair(from_->text().toStdString(), to_->text().toStdString())) {
      ShowWarning(text::LangText("Msg", "Empty extensions"));
      return;
    }
    hide();
    OpenDocument(app::WebServer() + "/find/" + engine::g_context.SearchFrom + "-" +
                           engine::g_context.SearchTo + "/");
    // accept emits finished, which enables the main window and deletes the dialog.
    accept();
  }

  QLineEdit* from_;
  QLineEdit* to_;
};

QPointer<FindConverterWindow> g_findConverter;

}  // namespace

// Filters byte by byte: the bytes of a non-ASCII UTF-8 character fall outside these ranges and are
// dropped, so "jpég" gives "jpg".
std::string AlphaNumericOnly(std::string_view text) {
  std::string kept;
  for (char c : text)
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) kept += c;
  return kept;
}

// Both context fields are overwritten even when the result is false.
bool ReadConverterPair(const std::string& fromText, const std::string& toText) {
  engine::g_context.SearchFrom = AlphaNumericOnly(fromText);
  engine::g_context.SearchTo = AlphaNumericOnly(toText);
  return !engine::g_context.SearchFrom.empty() && !engine::g_context.SearchTo.empty();
}

void OpenFindConverter() {
  if (g_findConverter) {
    g_findConverter->activateWindow();
    return;
  }
  g_findConverter = new FindConverterWindow(MainWindowWidget());
  DisableMainWindow();
  g_findConverter->setEnabled(true);
  g_findConverter->show();
  g_findConverter->activateWindow();
  // The first field gets focus so typing starts there.
  g_findConverter->from()->setFocus();
}

}  // namespace tq::gui
