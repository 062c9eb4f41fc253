#pragma once
// Themes: the pictures of the main window come from three catalogues, filled
// first from the built-in pictures and then from the chosen theme's archive
// (gfx/KEY.zip beside the executable).
#include <QImage>
#include <map>
#include <string>

#include "gui/theme_archive.h"  // TrimWhitespace, ThemeValue and the picture names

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

// Every slot and AboutBanner from the pictures compiled into the program.
void LoadDefaultImages();
// InstalledThemes from ProgramFolder/gfx/*.zip; a missing folder gives none.
void ScanThemes();
// The Name of the theme's [Theme] section; the key itself when the archive
// is missing or does not open, "" when it opens without a Name.
std::string ThemeDisplayName(const std::string& key);
std::string ThemeValue(const std::string& text, const std::string& section, const std::string& key);
std::string TrimWhitespace(const std::string& text);
// Replaces the slots of the flagged catalogues with the pictures of the theme
// named by UI Theme (at UI Size for the tool bar). A UI Theme that is not
// installed gives way to the last installed theme, which UI Theme then names.
// A slot the theme does not supply keeps the picture it had.
void LoadThemeImages(bool buttons, bool menuIcons, bool toolBarIcons);

}  // namespace tq::gui
