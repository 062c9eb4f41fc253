#pragma once
#include <span>
#include <string_view>
#include <variant>

#include "settings/app_settings.h"

namespace tq::settings {

// Where a field lives in the record; the alternative gives its width.
using FieldRef = std::variant<Byte AppSettings::*, Int AppSettings::*, Real AppSettings::*,
                              std::string AppSettings::*>;

// Defaults that are not a fixed text.
enum class DefaultRule {
  Fixed,                 // the row's default text
  Now,                   // the current local date and time
  DesktopX,              // centred on the primary desktop, else 100
  DesktopY,
  FirstInputExtension,   // first entry of InputExtensions
  FirstOutputExtension,  // first entry of OutputExtensions
  KeepAspectRatio,       // 1 in the GUI, 0 in console mode
  CompanyNotice,         // the copyright line, as default watermark text
};

enum class WhenWritten {
  Always,
  WindowSaved,   // only when Save Window Position is not 0
  InputFormat,   // only when the row's format is in InputExtensions
  OutputFormat,  // only when the row's format is in OutputExtensions
};

// One value of a setting stored as a number that stands for a choice: the
// console's keyword for it, the number stored, and the text key (group
// "Preferences") of the entry the Preferences list shows for it. The order
// of a setting's choices is the console's first-match order; the entries
// with a label are the dialog's list, whose positions are the values.
struct Choice {
  std::string_view word;        // upper case; "" when the console has no word
  int value;
  std::string_view label = {};  // "" when the dialog does not offer it
};

// The numbers the Preferences dialog offers and the console accepts where it
// checks: min/scale to max/scale in steps of 1/scale (gamma: 1..999 / 100).
struct Range {
  int min = 0;
  int max = 0;
  int scale = 1;
  bool bounded() const { return max > min; }
};

// One persisted setting: group and key of the configuration file, the field,
// its default, how a text is read and when the key is written; and how the
// Preferences dialog shows it: its row's label, list entries, range and unit.
struct SettingRow {
  std::string_view group;
  std::string_view key;
  FieldRef field;
  std::string_view defaultText;
  DefaultRule rule = DefaultRule::Fixed;
  bool trimmed = false;          // text keys: spaces removed from both ends when read
  WhenWritten when = WhenWritten::Always;
  std::string_view format = {};  // per-format rows: the extension they belong to
  // What LoadSettings takes for a missing key when that differs from the
  // SetDefaultSettings default (CFG, X, Y, Keep Aspect Ratio).
  std::string_view missingText = {};
  bool hasMissingText = false;
  std::string_view label = {};         // text key of the dialog row's label; "" when none
  std::span<const Choice> choices = {};
  Range range = {};
  std::string_view unit = {};          // text key of the unit beside the number
};

// Every persisted setting, groups in file order, keys in the order written.
std::span<const SettingRow> SettingsTable();

// The row of group/key (exact spelling), or nullptr.
const SettingRow* FindSetting(std::string_view group, std::string_view key);
// The row of a field, or nullptr for a run-time field.
const SettingRow* FindSetting(const FieldRef& field);

// The row's choices, or none when the field has no row.
std::span<const Choice> ChoicesOf(const FieldRef& field);
// The range of a field; unbounded when it has none.
Range RangeOf(const FieldRef& field);
// Whether the field's value lies in its range, bounds included; reals are
// compared in single precision. True for a field without a range.
bool WithinRange(const FieldRef& field, const AppSettings& s);

}  // namespace tq::settings
