#pragma once
// Themes: the pictures of the main window come from three catalogues, filled
// first from the built-in pictures and then from the chosen theme's archive
// (gfx/KEY.zip beside the executable).
#include <QImage>
#include <map>
#include <string>

namespace tq::gui {

// Picture name -> picture; one slot per name and catalogue.
using PictureCatalogue = std::map<std::string, QImage>;

extern PictureCatalogue ButtonPictures;  // "Convert"
extern PictureCatalogue MenuIcons;       // 16 px: menus, field tool bars, list entries
extern PictureCatalogue ToolBarIcons;    // IconPixelSize(UI Size): the main tool bar
extern QImage AboutBanner;               // 360 x 40, never themed

// Theme key (archive name without ".zip") -> display name (may be empty).
extern std::map<std::string, std::string> InstalledThemes;

// 0 -> 16, 1 -> 24, 2 -> 32, 3 -> 48, 4 -> 64, anything else -> 16.
int IconPixelSize(int uiSize);

void LoadDefaultImages();
void ScanThemes();
std::string ThemeDisplayName(const std::string& key);
std::string ThemeValue(const std::string& text, const std::string& section, const std::string& key);
std::string TrimWhitespace(const std::string& text);
void LoadThemeImages(bool buttons, bool menuIcons, bool toolBarIcons);

}  // namespace tq::gui
