// Stand-ins for the theme code until it lands: plain drawn pictures in every
// slot, no theme archives.
#include <QPainter>

#include "gui/themes.h"

namespace tq::gui {

PictureCatalogue ButtonPictures;
PictureCatalogue MenuIcons;
PictureCatalogue ToolBarIcons;
QImage AboutBanner;
std::map<std::string, std::string> InstalledThemes;

// Maps a size index 0 to 4 onto 16, 24, 32, 48 or 64 pixels; any other index gives 16, so 3 gives
// 48 and 7 gives 16.
int IconPixelSize(int uiSize) {
  constexpr int kSizes[] = {16, 24, 32, 48, 64};
  return uiSize >= 0 && uiSize < 5 ? kSizes[uiSize] : 16;
}

namespace {

// Paints a rounded square in the colour with a darker outline, then the first character of the
// name in bold white at two thirds of the size; a 16-pixel picture gets corners of radius 3.2 and
// a 10-pixel letter, and an empty name draws no letter.
QImage Drawn(const std::string& name, int size, QColor colour) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(colour);
  p.setPen(colour.darker(150));
  p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 5.0, size / 5.0);
  p.setPen(Qt::white);
  QFont font = p.font();
  font.setPixelSize(size * 2 / 3);
  font.setBold(true);
  p.setFont(font);
  p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString::fromStdString(name.substr(0, 1)));
  return image;
}

}  // namespace

// Each of the 14 menu names gets a 16-pixel blue tile, and the toolbar gets the same picture under
// the same name; only "Convert" gets a 64-pixel green button, and the about banner is a flat 360
// by 40 block.
void LoadDefaultImages() {
  const char* icons[] = {"New", "Add", "OutFolder", "OutFormat", "FavFolder", "Exit", "Convert",
                         "CustomConverter", "Preferences", "Help", "Email", "Web", "Updates", "About"};
  for (const char* name : icons) {
    MenuIcons[name] = Drawn(name, 16, QColor(60, 110, 170));
    ToolBarIcons[name] = MenuIcons[name];
  }
  ButtonPictures["Convert"] = Drawn("Convert", 64, QColor(40, 140, 80));
  AboutBanner = QImage(360, 40, QImage::Format_RGB32);
  AboutBanner.fill(QColor(60, 110, 170));
}

// These find no themes, give the key back as its display name, answer every value lookup with "",
// return text untrimmed and load nothing.
void ScanThemes() {}
std::string ThemeDisplayName(const std::string& key) { return key; }
std::string ThemeValue(const std::string&, const std::string&, const std::string&) { return {}; }
std::string TrimWhitespace(const std::string& text) { return text; }
void LoadThemeImages(bool, bool, bool) {}

}  // namespace tq::gui
