/*
 * Builds the rows of the Preferences panels on a fixed pixel grid and binds each control to a
 * field of AppSettings. For each row a RowGrid takes Label first, then the controls at the control
 * column, then EndRow. EndRow records the row, makes the label the first control's buddy and moves
 * on, so these calls must come in that order. Each typed helper fills its control from the
 * settings it holds and appends to the shared StoreList a closure that writes the control's value
 * back when that list is run. The spin box subclasses and ReadDecimal read typed numbers leniently
 * and clamp them to range.
 */
#include "gui/preferences_rows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <algorithm>
#include <climits>
#include <cmath>
#include <type_traits>

#include "gui/preferences_colors.h"
#include "text/text_table.h"

namespace tq::gui {
namespace {

using S = settings::AppSettings;

// The row grid: rows 30 pixels apart, labels in a 160-pixel column, controls
// from x = 170 to 410.
constexpr int kRowStep = 30;
constexpr int kLabelX = 10;
constexpr int kControlX = 170;
constexpr int kSecondX = 340;  // unit list or spin box
// The "..." button is 22 wide, so from x = 389 it ends at 411.
constexpr int kPickX = 389;

// The accessible name of a row's controls: its label without the colon.
QString AccessibleLabel(const QString& label) {
  QString name = label.trimmed();
  if (name.endsWith(':')) name.chop(1);
  return name;
}

// Controls are named "group/key" after their setting's description; EndRow names the label after
// the part of this name before any ':'.
QString ObjectName(const settings::SettingRow& row) {
  return QString::fromUtf8(row.group.data(), static_cast<int>(row.group.size())) + "/" +
         QString::fromUtf8(row.key.data(), static_cast<int>(row.key.size()));
}

void Name(QWidget* w, const QString& objectName, const QString& accessibleName) {
  w->setObjectName(objectName);
  w->setAccessibleName(accessibleName);
}

// Whole numbers up to the first other character, kept within int.
long long ReadLeadingInteger(const QString& text, bool* sawDigit) {
  int i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  *sawDigit = false;
  // Only ASCII 0 to 9 count. isDigit alone would also accept digits of other scripts, and for
  // those unicode minus '0' is not the digit's value.
  for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
    *sawDigit = true;
    // The cap of 2^40 keeps value * 10 far from long long overflow yet above int, so "99999999999"
    // reads as 99999999999 and ReadDecimal then clamps it to 2147483647.
    value = std::min<long long>(value * 10 + (text[i].unicode() - '0'), 1LL << 40);
  }
  // A lone "-" or "+" gives 0, the same as empty text.
  return negative ? -value : value;
}

}  // namespace

QString PrefText(std::string_view key) { return QString::fromStdString(text::LangText("Preferences", key)); }

std::string CleanSingleLine(const std::string& text) {
  if (text.empty()) return text;
  // Only the space character is trimmed at the ends. A tab at an end survives the trim and is
  // removed by the loop, so " \tab " becomes "ab".
  size_t first = text.find_first_not_of(' ');
  // Text made only of spaces gives an empty result.
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(' ');
  std::string out;
  for (char c : text.substr(first, last - first + 1))
    if (c != '\t' && c != '\r' && c != '\n') out += c;
  return out;
}

int ReadDecimal(const QString& text) {
  bool digits = false;
  long long value = ReadLeadingInteger(text, &digits);
  // Text with no digits reads as 0, and values beyond int are clamped, e.g. "-5000000000" gives
  // INT_MIN.
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// ---- spin boxes ----

QValidator::State ClampingSpinBox::validate(QString& text, int&) const {
  // Only blanks, an optional sign and digits pass; any other key is refused. A lone sign or blank
  // text is Intermediate, so it may stand while the user goes on typing.
  static const QRegularExpression number(QStringLiteral("^\\s*[+-]?\\d*\\s*$"));
  if (!number.match(text).hasMatch()) return QValidator::Invalid;
  return text.contains(QRegularExpression(QStringLiteral("\\d"))) ? QValidator::Acceptable : QValidator::Intermediate;
}

int ClampingSpinBox::valueFromText(const QString& text) const {
  // Out-of-range text is clamped instead of refused: with range 0..100, "250" reads as 100.
  return std::clamp(ReadDecimal(text), minimum(), maximum());
}

// QSpinBox calls this for text that is not Acceptable when editing ends. The text is rewritten to
// the clamped value, so a lone "-" in range 1..10 becomes "1".
void ClampingSpinBox::fixup(QString& text) const { text = textFromValue(valueFromText(text)); }

QValidator::State GammaSpinBox::validate(QString& text, int&) const {
  // Like the integer pattern, but one decimal point may appear, so "1.", ".5" and "1.25" are
  // accepted as typed.
  static const QRegularExpression number(QStringLiteral("^\\s*[+-]?\\d*\\.?\\d*\\s*$"));
  if (!number.match(text).hasMatch()) return QValidator::Invalid;
  return text.contains(QRegularExpression(QStringLiteral("\\d"))) ? QValidator::Acceptable : QValidator::Intermediate;
}

// Position 125 shows as "1.25".
QString GammaSpinBox::textFromValue(int value) const { return QString::number(value / 100.0, 'f', 2); }

int GammaSpinBox::valueFromText(const QString& text) const {
  // The leading decimal number, times 100, rounded half away from zero.
  static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+))"));
  QRegularExpressionMatch match = number.match(text);
  // Text with no leading number, such as "." or "abc", reads as 0 before clamping.
  double value = match.hasMatch() ? match.captured(1).toDouble() : 0.0;
  // Clamping to plus or minus 1e9 before rounding keeps llround within range for huge input;
  // "1.257" gives 125.7, which rounds to 126.
  long long hundredths = std::llround(std::clamp(value * 100.0, -1e9, 1e9));
  return static_cast<int>(std::clamp<long long>(hundredths, minimum(), maximum()));
}

// ---- rows ----

void PrefRow::SetEnabled(bool enabled) const {
  // A row built without a label changes only its controls.
  if (label) label->setEnabled(enabled);
  for (QWidget* w : controls) w->setEnabled(enabled);
}

void PrefRow::SetVisible(bool visible) const {
  if (label) label->setVisible(visible);
  for (QWidget* w : controls) w->setVisible(visible);
}

// Reads through whichever member pointer the variant holds; a non-integral field reads as 0.
int IntegerField(const settings::FieldRef& field, const S& s) {
  return std::visit(
      [&](auto member) -> int {
        using T = std::remove_cv_t<std::remove_reference_t<decltype(s.*member)>>;
        if constexpr (std::is_integral_v<T>) return static_cast<int>(s.*member);
        else return 0;
      },
      field);
}

// A non-integral field is left unchanged. For a byte field, 300 goes through the unsigned form and
// keeps 300 mod 256 = 44.
void SetIntegerField(const settings::FieldRef& field, int value, S& s) {
  std::visit(
      [&](auto member) {
        using T = std::remove_cv_t<std::remove_reference_t<decltype(s.*member)>>;
        // Byte fields keep the low 8 bits, as everywhere else.
        if constexpr (std::is_integral_v<T>) s.*member = static_cast<T>(static_cast<std::make_unsigned_t<T>>(value));
      },
      field);
}

QScrollArea* ScrollPanel(QWidget* parent, int x, int y, int width, int height, int innerWidth, int innerHeight,
                         QWidget** inner) {
  auto* area = new QScrollArea(parent);
  area->setGeometry(x, y, width, height);
  area->setFrameShape(QFrame::NoFrame);
  // The controls inside take the focus; the panel scrolls to show them.
  area->setFocusPolicy(Qt::NoFocus);
  // With resizing off, the content keeps its fixed size, so content larger than the area brings
  // scroll bars instead of being squeezed.
  area->setWidgetResizable(false);
  auto* content = new QWidget;
  content->setFixedSize(innerWidth, innerHeight);
  area->setWidget(content);
  area->verticalScrollBar()->setSingleStep(10);
  area->horizontalScrollBar()->setSingleStep(10);
  *inner = content;
  return area;
}

RowGrid::RowGrid(QWidget* panel, StoreList& stores, S& s) : panel_(panel), stores_(stores), s_(s) {}

// Controls sit offset pixels below the current row's top. For example, the third row (row_ 2) with
// offset 10 puts a control at y = 70.
int RowGrid::RowTop(int offset) const { return offset + kRowStep * row_; }

const settings::SettingRow& RowGrid::Describe(const settings::FieldRef& field) const {
  // Every field given to a helper needs a description in the settings table; only debug builds
  // assert it.
  const settings::SettingRow* row = settings::FindSetting(field);
  Q_ASSERT(row);
  return *row;
}

const PrefRow& RowGrid::Row(const settings::FieldRef& field) const {
  // A linear search. A field with no row gets a shared empty row, with no label and no controls,
  // whose SetEnabled and SetVisible do nothing.
  for (const PrefRow& row : rows_)
    if (row.field == field) return row;
  static const PrefRow none;
  return none;
}

QLabel* RowGrid::Label(std::string_view labelKey) {
  auto* label = new QLabel(PrefText(labelKey), panel_);
  label->setGeometry(kLabelX, RowTop(13), 160, 20);
  // The label waits here for EndRow to make it a buddy. ControlList reads its text for the
  // accessible name, so Label must come first in a row.
  pendingLabel_ = label;
  return label;
}

void RowGrid::EndRow(const settings::FieldRef& field, std::vector<QWidget*> controls) {
  if (pendingLabel_ && !controls.empty()) {
    pendingLabel_->setBuddy(controls.front());
    // "Group/Key:slider" gives the label name "Group/Key:label".
    pendingLabel_->setObjectName(controls.front()->objectName().section(':', 0, 0) + ":label");
  }
  rows_.push_back(PrefRow{field, pendingLabel_, std::move(controls)});
  // Cleared so that the next row does not inherit this label.
  pendingLabel_ = nullptr;
  // Every call advances one row, even with no controls, because RowTop counts the calls.
  ++row_;
}

QComboBox* RowGrid::ControlList(int width, const QString& name) {
  auto* list = new QComboBox(panel_);
  list->setGeometry(kControlX, RowTop(10), width, 21);
  // Without a pending label the accessible name is empty.
  Name(list, name, AccessibleLabel(pendingLabel_ ? pendingLabel_->text() : QString()));
  return list;
}

QPushButton* RowGrid::PickButton(const QString& accessibleName) {
  auto* button = new QPushButton(QStringLiteral("..."), panel_);
  button->setGeometry(kPickX, RowTop(9), 22, 22);
  button->setAccessibleName(accessibleName);
  // Kept from becoming the dialog's default button when it has focus.
  button->setAutoDefault(false);
  return button;
}

QComboBox* RowGrid::UnitList(const QString& accessibleName) {
  auto* unit = new QComboBox(panel_);
  unit->setGeometry(kSecondX, RowTop(9), 70, 21);
  unit->setAccessibleName(accessibleName);
  return unit;
}

QComboBox* RowGrid::List(const settings::FieldRef& field, bool stored) {
  const settings::SettingRow& row = Describe(field);
  Label(row.label);
  QComboBox* list = ControlList(240, ObjectName(row));
  // Choices with an empty label are left out. Each entry carries its choice's value as item data.
  for (const settings::Choice& choice : row.choices)
    if (!choice.label.empty()) list->addItem(PrefText(choice.label), choice.value);
  // findData gives -1 for a stored value that no choice has, which shows no selection. The store
  // then skips the write, so the old value stays.
  list->setCurrentIndex(list->findData(IntegerField(field, s_)));
  // With stored false, no writer is pushed, and the caller must save the value itself.
  if (stored) {
    stores_.push_back([list, field](S& s) {
      if (list->currentIndex() >= 0) SetIntegerField(field, list->currentData().toInt(), s);
    });
  }
  EndRow(field, {list});
  return list;
}

QComboBox* RowGrid::FixedList(std::string_view labelKey, const QString& entry) {
  Label(labelKey);
  QComboBox* list = ControlList(240, "Fixed/" + QString::fromUtf8(labelKey.data(), static_cast<int>(labelKey.size())));
  list->addItem(entry);
  list->setCurrentIndex(0);
  // Filed under CFG, the field a default PrefRow also has; no store is pushed.
  EndRow(&S::CFG, {list});
  return list;
}

QCheckBox* RowGrid::Check(settings::Byte S::*field) {
  const settings::SettingRow& row = Describe(field);
  QLabel* label = Label(row.label);
  auto* box = new QCheckBox(panel_);
  box->setGeometry(kControlX, RowTop(10), 240, 20);
  Name(box, ObjectName(row), AccessibleLabel(label->text()));
  // Only a stored 1 shows as checked. Any other byte shows unchecked and is written back as 0 on
  // OK.
  box->setChecked(s_.*field == 1);
  stores_.push_back([box, field](S& s) { s.*field = box->isChecked() ? 1 : 0; });
  EndRow(field, {box});
  return box;
}

QLineEdit* RowGrid::Text(std::string S::*field, int width) {
  const settings::SettingRow& row = Describe(field);
  QLabel* label = Label(row.label);
  auto* edit = new QLineEdit(QString::fromStdString(s_.*field), panel_);
  edit->setGeometry(kControlX, RowTop(10), width, 20);
  // Shows the start of a long text, not its end.
  edit->setCursorPosition(0);
  Name(edit, ObjectName(row), AccessibleLabel(label->text()));
  stores_.push_back([edit, field](S& s) { s.*field = CleanSingleLine(edit->text().toStdString()); });
  EndRow(field, {edit});
  return edit;
}

QLineEdit* RowGrid::Number(settings::Int S::*field) {
  const settings::SettingRow& row = Describe(field);
  QLabel* label = Label(row.label);
  auto* edit = new QLineEdit(QString::number(s_.*field), panel_);
  edit->setGeometry(kControlX, RowTop(10), 160, 20);
  // Digits only, as typed; a stored negative number still shows and survives.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  QString name = AccessibleLabel(label->text());
  Name(edit, ObjectName(row), name);
  // This unit list holds only the setting's own unit and is never stored.
  QComboBox* unit = UnitList(name + " " + PrefText(row.unit));
  unit->addItem(PrefText(row.unit));
  unit->setCurrentIndex(0);
  unit->setObjectName(ObjectName(row) + ":unit");
  // An empty field stores 0.
  stores_.push_back([edit, field](S& s) { s.*field = ReadDecimal(edit->text()); });
  EndRow(field, {edit, unit});
  return edit;
}

QLineEdit* RowGrid::Number(settings::Int S::*field, settings::Byte S::*unitField) {
  const settings::SettingRow& row = Describe(field);
  const settings::SettingRow& unitRow = Describe(unitField);
  QLabel* label = Label(row.label);
  auto* edit = new QLineEdit(QString::number(s_.*field), panel_);
  edit->setGeometry(kControlX, RowTop(10), 160, 20);
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  QString name = AccessibleLabel(label->text());
  Name(edit, ObjectName(row), name);
  QComboBox* unit = UnitList(name);
  unit->setObjectName(ObjectName(unitRow));
  for (const settings::Choice& choice : unitRow.choices)
    if (!choice.label.empty()) unit->addItem(PrefText(choice.label), choice.value);
  // A stored unit that no choice offers shows no selection and is kept as it was on OK.
  unit->setCurrentIndex(unit->findData(static_cast<int>(s_.*unitField)));
  stores_.push_back([edit, unit, field, unitField](S& s) {
    s.*field = ReadDecimal(edit->text());
    if (unit->currentIndex() >= 0) s.*unitField = static_cast<settings::Byte>(unit->currentData().toInt());
  });
  EndRow(field, {edit, unit});
  return edit;
}

SliderSpin RowGrid::SliderAndSpin(const settings::FieldRef& field) {
  const settings::SettingRow& row = Describe(field);
  const settings::Range range = row.range;
  // Shifts a range below 0 so the slider starts at 0. Range -50..50 gives offset 50 and slider
  // 0..100; a stored -20 sets the spin box to -20 and the slider to 30.
  const int offset = range.min < 0 ? -range.min : 0;
  QLabel* label = Label(row.label);
  QString name = AccessibleLabel(label->text());
  auto* slider = new QSlider(Qt::Horizontal, panel_);
  slider->setGeometry(kControlX, RowTop(10), 170, 20);
  slider->setRange(range.min + offset, range.max + offset);
  Name(slider, ObjectName(row) + ":slider", name);
  auto* spin = new ClampingSpinBox(panel_);
  spin->setGeometry(kSecondX, RowTop(10), 70, 20);
  spin->setRange(range.min, range.max);
  Name(spin, ObjectName(row), name);
  int value = IntegerField(field, s_);
  // The spin box is set first so it clamps an out-of-range stored value before the slider copies
  // it.
  spin->setValue(value);
  slider->setValue(spin->value() + offset);
  // A spin box rewrites its text on every setValue, so only a real change
  // goes back to it while the user types.
  QObject::connect(slider, &QSlider::valueChanged, spin, [spin, offset](int v) {
    if (spin->value() != v - offset) spin->setValue(v - offset);
  });
  // QSlider emits nothing when the value is unchanged, so the two connections do not loop.
  QObject::connect(spin, &QSpinBox::valueChanged, slider, [slider, offset](int v) { slider->setValue(v + offset); });
  // The spin box, not the slider, is the value stored.
  stores_.push_back([spin, field](S& s) { SetIntegerField(field, spin->value(), s); });
  EndRow(field, {slider, spin});
  return {slider, spin};
}

SliderSpin RowGrid::Gamma(settings::Real S::*field) {
  const settings::SettingRow& row = Describe(field);
  const settings::Range range = row.range;
  QLabel* label = Label(row.label);
  QString name = AccessibleLabel(label->text());
  auto* slider = new QSlider(Qt::Horizontal, panel_);
  slider->setGeometry(kControlX, RowTop(10), 170, 20);
  // Slider and spin box share one integer range with no offset; range.scale converts between the
  // real value and the position.
  slider->setRange(range.min, range.max);
  Name(slider, ObjectName(row) + ":slider", name);
  auto* spin = new GammaSpinBox(panel_);
  spin->setGeometry(kSecondX, RowTop(10), 70, 20);
  spin->setRange(range.min, range.max);
  Name(spin, ObjectName(row), name);
  // Gamma 1.5 with scale 100 gives position 150; a stored value out of range is clamped to the
  // range.
  long long position = std::llround(static_cast<double>(s_.*field) * range.scale);
  spin->setValue(static_cast<int>(std::clamp<long long>(position, range.min, range.max)));
  slider->setValue(spin->value());
  QObject::connect(slider, &QSlider::valueChanged, spin, [spin](int v) {
    if (spin->value() != v) spin->setValue(v);
  });
  QObject::connect(spin, &QSpinBox::valueChanged, slider, &QSlider::setValue);
  const int scale = range.scale;
  stores_.push_back([spin, field, scale](S& s) {
    // Position 150 with scale 100 stores 1.5; the division is done in the setting's own real type.
    s.*field = static_cast<settings::Real>(spin->value()) / static_cast<settings::Real>(scale);
  });
  EndRow(field, {slider, spin});
  return {slider, spin};
}

QPushButton* RowGrid::Colour(std::string S::*field) {
  const settings::SettingRow& row = Describe(field);
  QLabel* label = Label(row.label);
  QString name = AccessibleLabel(label->text());
  // The store reads only the hex field, so a new colour must reach that field to be saved; this
  // helper connects nothing to the button.
  QColor colour = HexToColor(s_.*field);
  auto* button = new QPushButton(panel_);
  button->setGeometry(kControlX, RowTop(9), 44, 22);
  button->setIconSize(QSize(34, 12));
  button->setIcon(QIcon(QPixmap::fromImage(ColorSwatch(colour, 34, 12))));
  button->setAutoDefault(false);
  Name(button, ObjectName(row) + ":button", name);
  auto* hex = new QLineEdit(QString::fromStdString(ColorToHex(colour)), panel_);
  hex->setGeometry(220, RowTop(10), 190, 20);
  hex->setReadOnly(true);
  Name(hex, ObjectName(row), name);
  // Passing the text through HexToColor and back stores it in the form ColorToHex writes.
  stores_.push_back([hex, field](S& s) { s.*field = ColorToHex(HexToColor(hex->text().toStdString())); });
  EndRow(field, {button, hex});
  return button;
}

QDateTimeEdit* RowGrid::DateTime(settings::Date S::*field) {
  const settings::SettingRow& row = Describe(field);
  QLabel* label = Label(row.label);
  auto* edit = new QDateTimeEdit(panel_);
  edit->setGeometry(kControlX, RowTop(10), 240, 21);
  // Stored seconds count local wall-clock time from 1970, so they are shown
  // as they are, with no time zone applied.
  edit->setTimeSpec(Qt::UTC);
  // The range covers every second count an int can hold.
  edit->setDateTimeRange(QDateTime::fromSecsSinceEpoch(INT_MIN, Qt::UTC), QDateTime::fromSecsSinceEpoch(INT_MAX, Qt::UTC));
  edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd hh:mm"));
  edit->setCalendarPopup(true);
  edit->setDateTime(QDateTime::fromSecsSinceEpoch(s_.*field, Qt::UTC));
  Name(edit, ObjectName(row), AccessibleLabel(label->text()));
  // The 64-bit count is narrowed back to Date; the range set above keeps it within int.
  stores_.push_back([edit, field](S& s) { s.*field = static_cast<settings::Date>(edit->dateTime().toSecsSinceEpoch()); });
  EndRow(field, {edit});
  return edit;
}

}  // namespace tq::gui
