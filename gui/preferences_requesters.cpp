/*
 * Supplies the blocking requesters that the Preferences dialog calls through one shared,
 * replaceable table, and turns pipe-form file filters into Qt's form. RealRequesters bundles the
 * four local functions. Requesters makes a function-local static copy of them on its first call,
 * and callers can overwrite that copy through the reference it returns. PickOpenFile converts its
 * filter with QtFileFilter and preselects the first entry that results.
 */
#include "gui/preferences_requesters.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringList>

#include "text/text_table.h"

namespace tq::gui {
namespace {

QString Text(std::string_view group, std::string_view key) {
  return QString::fromStdString(text::LangText(group, key));
}

bool AskResetDefaults(QWidget* parent) {
  QMessageBox box(QMessageBox::Question, Text("Msg", "Reset to Defaults"), Text("Msg", "Ask reset to defaults"),
                  QMessageBox::Yes | QMessageBox::No, parent);
  return box.exec() == QMessageBox::Yes;
}

std::optional<QColor> PickColor(QWidget* parent, const QColor& initial) {
  QColor chosen = QColorDialog::getColor(initial, parent, QString(), QColorDialog::DontUseNativeDialog);
  // The dialog returns an invalid colour on cancel. Rebuilding the colour from red, green and blue
  // drops any alpha, so the result is opaque.
  if (!chosen.isValid()) return std::nullopt;
  return QColor(chosen.red(), chosen.green(), chosen.blue());
}

std::optional<QFont> PickFont(QWidget* parent, const QFont& initial) {
  bool ok = false;
  QFont chosen = QFontDialog::getFont(&ok, initial, parent, QString(), QFontDialog::DontUseNativeDialog);
  if (!ok) return std::nullopt;
  return chosen;
}

QString PickOpenFile(QWidget* parent, const QString& title, const QString& initial, const std::string& filter) {
  QString qtFilter = QtFileFilter(filter);
  // Preselects the first filter, e.g. "Images (*.png)" out of "Images (*.png);;All (*)".
  QString first = qtFilter.section(QStringLiteral(";;"), 0, 0);
  return QFileDialog::getOpenFileName(parent, title, initial, qtFilter, &first, QFileDialog::DontUseNativeDialog);
}

}  // namespace

PreferencesRequesters RealRequesters() { return {AskResetDefaults, PickColor, PickFont, PickOpenFile}; }

PreferencesRequesters& Requesters() {
  static PreferencesRequesters requesters = RealRequesters();
  return requesters;
}

QString QtFileFilter(const std::string& pipeFilter) {
  QStringList parts = QString::fromStdString(pipeFilter).split('|');
  QStringList filters;
  // Parts are read as description and pattern pairs; a trailing description with no pattern part
  // after it is dropped.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
    for (QString& pattern : patterns) {
      pattern = pattern.trimmed();
      if (pattern == QStringLiteral("*.*")) pattern = QStringLiteral("*");
    }
    // "All Files (*.*)" already names its pattern; Qt reads the last brackets.
    static const QRegularExpression trailing(QStringLiteral("\\s*\\([^()]*\\)$"));
    description.remove(trailing);
    filters << description + " (" + patterns.join(' ') + ")";
  }
  return filters.join(QStringLiteral(";;"));
}

}  // namespace tq::gui
