#pragma once
// The Qt-free half of themes: the rules of theme.cfg and which archive
// entries feed which picture slots. themes.cpp decodes what this finds.
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tq::platform {
class ZipArchive;
}

namespace tq::gui {

inline constexpr const char* kThemeConfigEntry = "theme.cfg";
// The display name counts only when it lies within the first 255 bytes.
inline constexpr std::size_t kThemeNameBytes = 255;
// Bounds on what one theme may make us decompress; real ones are far below.
inline constexpr std::size_t kMaxThemeConfigBytes = 1u << 20;
inline constexpr std::size_t kMaxThemePictureBytes = 4u << 20;

inline constexpr const char* kButtonPictureNames[] = {"Convert"};
inline constexpr const char* kMenuIconNames[] = {
    "New",  "Add",        "OutFolder", "OutFormat",         "FavFolder", "Exit",   "Convert",
    "CustomConverter", "Preferences", "Help", "Email", "Web", "Updates", "About"};
inline constexpr const char* kToolBarIconNames[] = {"New",  "Add",   "OutFolder", "Preferences", "Convert",
                                                    "Help", "Email", "Web",       "Updates"};

// Blanks, then tabs, then carriage returns, then line feeds off both ends,
// each pass once and in that order.
std::string TrimWhitespace(const std::string& text);
// The value of the first line of [section] that begins with key (both
// compared without regard to case). The section ends at the next "[" and a
// line counts only when a CR LF ends it; "" when nothing matches.
std::string ThemeValue(const std::string& text, const std::string& section, const std::string& key);
// A value containing ".png" names the entry itself; any other is a base name
// completed with "_" + size + ".png".
std::string ThemeEntryName(const std::string& value, int sizeSuffix);

// Name= of [Theme] from the first 255 bytes of theme.cfg ("" without one).
std::string ThemeDisplayNameOf(const platform::ZipArchive& zip);

// One catalogue to fill: its theme.cfg section, picture names and size.
struct ThemeRequest {
  const char* section;
  std::span<const char* const> names;
  int sizeSuffix;
};
// Picture name -> the PNG bytes of its entry, one map per request in the
// order given. nullopt when the archive has no theme.cfg that reads within
// bounds: such an archive changes no slot. Entries that are missing, empty
// or fail to read are left out, so their slots keep what they hold.
using ThemePictureBytes = std::vector<std::map<std::string, std::string>>;
std::optional<ThemePictureBytes> ReadThemePictures(const platform::ZipArchive& zip,
                                                   std::span<const ThemeRequest> requests);

}  // namespace tq::gui
