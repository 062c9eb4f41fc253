#pragma once
// The row grid of the Preferences panels and the typed helpers that bind a
// control to its setting: each helper places its row, fills the control from
// AppSettings and records how OK writes it back. Labels, list entries, ranges
// and units come from the setting's own description in the settings table.
#include <QSpinBox>
#include <QString>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/app_settings.h"
#include "settings/settings_table.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QWidget;

namespace tq::gui {

QString PrefText(std::string_view key);  // LangText("Preferences", key)

// An empty text stays empty; otherwise blanks go from both ends, then every
// tab, carriage return and line feed wherever it stands.
std::string CleanSingleLine(const std::string& text);
// A field's text read as a decimal number: optional sign, digits up to the
// first other character; 0 when empty.
int ReadDecimal(const QString& text);

// A spin box that reads whatever is typed, clamps it to its range and
// rewrites its text, instead of refusing keys that leave the range.
class ClampingSpinBox : public QSpinBox {
  Q_OBJECT
 public:
  using QSpinBox::QSpinBox;

 protected:
  QValidator::State validate(QString& text, int& pos) const override;
  int valueFromText(const QString& text) const override;
  void fixup(QString& text) const override;
};

// The gamma spin box: its position is the gamma times 100; its text shows
// the gamma with two decimals and is read back as a real number.
class GammaSpinBox : public ClampingSpinBox {
  Q_OBJECT
 public:
  using ClampingSpinBox::ClampingSpinBox;

 protected:
  QValidator::State validate(QString& text, int& pos) const override;
  QString textFromValue(int value) const override;
  int valueFromText(const QString& text) const override;
};

// One row of a panel: its label and the controls beside it, enabled and
// shown together.
struct PrefRow {
  settings::FieldRef field = &settings::AppSettings::CFG;
  QLabel* label = nullptr;
  std::vector<QWidget*> controls;
  void SetEnabled(bool enabled) const;
  void SetVisible(bool visible) const;
};

// What OK writes back, in the order the rows were made.
using StoreList = std::vector<std::function<void(settings::AppSettings&)>>;

struct SliderSpin {
  QSlider* slider = nullptr;
  QSpinBox* spin = nullptr;
};

class RowGrid {
 public:
  RowGrid(QWidget* panel, StoreList& stores, settings::AppSettings& s);

  // A drop-down list of the setting's choices; a stored value that is not
  // offered shows no selection and is kept on OK. Without `stored` the
  // caller writes it back itself.
  QComboBox* List(const settings::FieldRef& field, bool stored = true);
  // A list with one entry that is always selected and never stored.
  QComboBox* FixedList(std::string_view labelKey, const QString& entry);
  QCheckBox* Check(settings::Byte settings::AppSettings::*field);
  // A single-line text, stored cleaned of tabs and line breaks.
  QLineEdit* Text(std::string settings::AppSettings::*field, int width = 240);
  // A number with the setting's unit beside it.
  QLineEdit* Number(settings::Int settings::AppSettings::*field);
  // A number whose unit is a setting of its own.
  QLineEdit* Number(settings::Int settings::AppSettings::*field, settings::Byte settings::AppSettings::*unit);
  // Slider and spin box over the setting's range; the slider starts at 0
  // when the range does (offset = -min for ranges below 0).
  SliderSpin SliderAndSpin(const settings::FieldRef& field);
  SliderSpin Gamma(settings::Real settings::AppSettings::*field);
  // Colour button and read-only field with the colour's text.
  QPushButton* Colour(std::string settings::AppSettings::*field);
  // A date and time, minutes shown, seconds kept.
  QDateTimeEdit* DateTime(settings::Date settings::AppSettings::*field);

  // Rows whose controls the caller builds: the label, a list at the control
  // column, the "..." button at the end of the row, then EndRow.
  QLabel* Label(std::string_view labelKey);
  QComboBox* ControlList(int width, const QString& name);  // 21 high
  QPushButton* PickButton(const QString& accessibleName);
  void EndRow(const settings::FieldRef& field, std::vector<QWidget*> controls);

  int RowTop(int offset) const;
  const PrefRow& Row(const settings::FieldRef& field) const;
  const std::vector<PrefRow>& Rows() const { return rows_; }
  settings::AppSettings& Settings() { return s_; }
  StoreList& Stores() { return stores_; }
  QWidget* Panel() { return panel_; }

 private:
  QComboBox* UnitList(const QString& accessibleName);
  const settings::SettingRow& Describe(const settings::FieldRef& field) const;

  QWidget* panel_;
  StoreList& stores_;
  settings::AppSettings& s_;
  int row_ = 0;
  QLabel* pendingLabel_ = nullptr;
  std::vector<PrefRow> rows_;
};

// The value of an integer field as int, and the store of one.
int IntegerField(const settings::FieldRef& field, const settings::AppSettings& s);
void SetIntegerField(const settings::FieldRef& field, int value, settings::AppSettings& s);

// A borderless scroll panel with the inner area given, scrolling 10 pixels a step.
QScrollArea* ScrollPanel(QWidget* parent, int x, int y, int width, int height, int innerWidth, int innerHeight,
                         QWidget** inner);

}  // namespace tq::gui
