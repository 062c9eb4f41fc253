#pragma once
// The message box and requesters the Preferences dialog opens. They block
// until the user answers, so tests replace them with answers of their own.
#include <QColor>
#include <QFont>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace tq::gui {

struct PreferencesRequesters {
  // "Reset to Defaults" with Yes and No; true only for Yes.
  std::function<bool(QWidget* parent)> askResetDefaults;
  // The colour chosen, or nothing when cancelled.
  std::function<std::optional<QColor>(QWidget* parent, const QColor& initial)> pickColor;
  // The font chosen (family, size, bold, italic, underline, strike-out).
  std::function<std::optional<QFont>(QWidget* parent, const QFont& initial)> pickFont;
  // A file to open: title, initial file and a filter in the "|" form
  // (description|patterns|description|patterns...); "" when cancelled.
  std::function<QString(QWidget* parent, const QString& title, const QString& initial, const std::string& filter)>
      pickOpenFile;
};

// The requesters in use; the real ones until a test puts others in.
PreferencesRequesters& Requesters();
PreferencesRequesters RealRequesters();

// "Desc|*.a;*.b|..." -> "Desc (*.a *.b);;...": a description that already
// ends in its patterns in brackets loses them, and "*.*" means every file.
QString QtFileFilter(const std::string& pipeFilter);

}  // namespace tq::gui
