/*
 * Converts between six-digit colour texts and QColor values, and fills combo boxes with colour
 * entries for the Preferences pages. Each entry gets a 16x16 swatch icon and a label, which is the
 * translated name when the text matches a named colour. The entry's QColor is stored as item data.
 * SelectColorItem and SelectedColor read that data back, so they only work on lists filled through
 * AddColorItem or FillColorList.
 */
#include "gui/preferences_colors.h"

#include <QComboBox>
#include <QIcon>
#include <QPixmap>
#include <cstdio>
#include <string_view>

#include "engine/transforms.h"
#include "platform/text_util.h"
#include "text/text_table.h"

namespace tq::gui {
namespace {

// key is looked up in the Preferences text group to make the label; value is compared with the
// upper-cased colour text.
struct NamedColor {
  std::string_view key;  // also the English name
  std::string_view value;
};

constexpr NamedColor kNamedColors[] = {
    {"Black", "000000"},  {"Silver", "C0C0C0"}, {"Gray", "808080"},  {"White", "FFFFFF"}, {"Maroon", "800000"},
    {"Red", "FF0000"},    {"Purple", "800080"}, {"Fuchsia", "FF00FF"}, {"Green", "008000"}, {"Lime", "00FF00"},
    {"Olive", "808000"},  {"Yellow", "FFFF00"}, {"Navy", "000080"},  {"Blue", "0000FF"},  {"Teal", "008080"},
    {"Aqua", "00FFFF"},   {"Orange", "FF8000"}, {"Brown", "804000"}, {"Violet", "8000FF"},
};

QString Text(std::string_view group, std::string_view key) {
  return QString::fromStdString(text::LangText(group, key));
}

}  // namespace

QColor HexToColor(const std::string& text) {
  RGBQUAD c = engine::HexToColor(text);
  return QColor(c.rgbRed, c.rgbGreen, c.rgbBlue);
}

std::string ColorToHex(const QColor& colour) {
  char hex[8];
  // Masking each part with 0xFF keeps it to two digits, so the eight-byte buffer holds six digits
  // plus the terminator; for example (255, 128, 0) gives FF8000.
  std::snprintf(hex, sizeof hex, "%02X%02X%02X", colour.red() & 0xFF, colour.green() & 0xFF, colour.blue() & 0xFF);
  return hex;
}

QString ColorLabel(const std::string& text) {
  // Upper-casing lets lower-case input match, so "ff0000" finds Red; a text that matches no entry
  // gets the generic Color label followed by its digits.
  std::string upper = platform::UpperAscii(text);
  for (const NamedColor& named : kNamedColors)
    if (named.value == upper) return Text("Preferences", named.key);
  return Text("Preferences", "Color") + " #" + QString::fromStdString(upper);
}

QImage ColorSwatch(const QColor& colour, int width, int height) {
  QImage swatch(width, height, QImage::Format_RGB888);
  swatch.fill(colour);
  return swatch;
}

void AddColorItem(QComboBox* list, const std::string& text) {
  QColor colour = HexToColor(text);
  list->addItem(QIcon(QPixmap::fromImage(ColorSwatch(colour, 16, 16))), ColorLabel(text), colour);
}

void FillColorList(QComboBox* list, const std::string& colours) {
  list->clear();
  // One entry per comma-separated field, empty fields included.
  size_t start = 0;
  for (;;) {
    size_t comma = colours.find(',', start);
    // For "FF0000, ,00FF00" the fields are "FF0000", " " and "00FF00"; the blank middle field
    // trims to empty and still becomes an entry.
    std::string_view field = std::string_view(colours).substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    AddColorItem(list, std::string(platform::Trim(field, " ")));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  list->setCurrentIndex(0);
}

void SelectColorItem(QComboBox* list, const QColor& colour) {
  for (int i = 0; i < list->count(); ++i) {
    // Compares the stored QColor exactly, so when a colour appears twice the first entry wins.
    if (list->itemData(i).value<QColor>() == colour) {
      list->setCurrentIndex(i);
      return;
    }
  }
}

QColor SelectedColor(const QComboBox* list) {
  // On an empty list, or with nothing selected, the result is black rather than an invalid QColor.
  if (list->currentIndex() < 0) return QColor(0, 0, 0);
  return list->currentData().value<QColor>();
}

}  // namespace tq::gui
