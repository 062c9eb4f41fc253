#include "gui/themes.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QString>

#include <array>
#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/conversion_context.h"
#include "platform/system.h"
#include "platform/zip_archive.h"
#include "settings/app_settings.h"

// Resources of a static library must be registered by hand; the macro
// cannot stand inside a namespace.
static void RegisterBuiltinPictures() { Q_INIT_RESOURCE(builtin_pictures); }

namespace tq::gui {

PictureCatalogue ButtonPictures;
PictureCatalogue MenuIcons;
PictureCatalogue ToolBarIcons;
QImage AboutBanner;
std::map<std::string, std::string> InstalledThemes;

namespace {

// Icons and buttons are small; a PNG claiming more is not one of ours.
constexpr int kMaxThemePictureSide = 1024;

constexpr std::array kIconPixelSizes = {16, 24, 32, 48, 64};

std::string ThemeArchivePath(const std::string& key) {
  return engine::g_context.ProgramFolder + "gfx/" + key + ".zip";
}

// A missing, empty or unopenable archive is no theme at all.
std::optional<platform::ZipArchive> OpenTheme(const std::string& key) {
  const std::string path = ThemeArchivePath(key);
  // An archive of size zero is turned away before any open is tried.
  if (platform::FileSize(path) == 0) return std::nullopt;
  return platform::ZipArchive::OpenFile(path);
}

QImage BuiltinPicture(const std::string& file) {
  return QImage(QString::fromStdString(":/pictures/" + file));
}

// The built-in picture of a name: "CustomConverter" -> customconverter.png.
std::string BuiltinFile(const std::string& name) {
  std::string file;
  for (char c : name) file += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return file + ".png";
}

// Decodes PNG bytes after checking the size the header claims; a null
// picture for anything else.
QImage DecodePng(const std::string& bytes) {
  // fromRawData does not copy, so data borrows bytes, which outlives this call's buffer and
  // reader.
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "png");
  if (!reader.canRead()) return QImage();
  // reader.size() comes from the PNG header, so an oversized picture, say 2000 x 16, is refused
  // before any pixels are decoded.
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > kMaxThemePictureSide || size.height() > kMaxThemePictureSide)
    return QImage();
  return reader.read();
}

}  // namespace

int IconPixelSize(int uiSize) {
  // Example: uiSize 3 gives 48; -1 or 5 fall back to 16.
  if (uiSize < 0 || uiSize >= static_cast<int>(kIconPixelSizes.size())) return kIconPixelSizes[0];
  return kIconPixelSizes[static_cast<std::size_t>(uiSize)];
}

void LoadDefaultImages() {
  // The static local registers the resources on the first call only, however often the defaults
  // are reloaded.
  static const bool registered = (RegisterBuiltinPictures(), true);
  (void)registered;
  ButtonPictures.clear();
  MenuIcons.clear();
  ToolBarIcons.clear();
  for (const char* name : kButtonPictureNames) ButtonPictures[name] = BuiltinPicture("button_convert.png");
  for (const char* name : kMenuIconNames) MenuIcons[name] = BuiltinPicture(BuiltinFile(name));
  for (const char* name : kToolBarIconNames) ToolBarIcons[name] = BuiltinPicture(BuiltinFile(name));
  AboutBanner = BuiltinPicture("about_banner.png");
}

void ScanThemes() {
  InstalledThemes.clear();
  std::error_code error;
  const std::filesystem::path folder = engine::g_context.ProgramFolder + "gfx";
  // With the error_code overloads, a missing or unreadable folder stops the loop instead of
  // throwing, leaving InstalledThemes empty.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::filesystem::path& path = it->path();
    std::error_code typeError;
    // Only regular .zip files count; the key is the file name without its extension, e.g.
    // gfx/blue.zip gives blue.
    if (path.extension() != ".zip" || !it->is_regular_file(typeError)) continue;
    const std::string key = path.stem().string();
    InstalledThemes[key] = ThemeDisplayName(key);
  }
}

std::string ThemeDisplayName(const std::string& key) {
  std::optional<platform::ZipArchive> zip = OpenTheme(key);
  return zip ? ThemeDisplayNameOf(*zip) : key;
}

void LoadThemeImages(bool buttons, bool menuIcons, bool toolBarIcons) {
  std::string& theme = settings::g_settings.UITheme;
  // Directory order means nothing here, so "the theme found last" is the
  // last key in name order.
  if (!platform::FileExists(ThemeArchivePath(theme)) && !InstalledThemes.empty())
    theme = InstalledThemes.rbegin()->first;
  // An archive that is missing, empty or fails to open leaves every catalogue as it was.
  std::optional<platform::ZipArchive> zip = OpenTheme(theme);
  if (!zip) return;

  struct Catalogue {
    bool wanted;
    PictureCatalogue* catalogue;
    ThemeRequest request;
  };
  // Menu and tool-bar icons read the same Icons section at different sizes: with UI Size 2 a value
  // add resolves to add_16.png for menus and add_32.png for the tool bar.
  const std::array<Catalogue, 3> catalogues = {{
      {buttons, &ButtonPictures, {"Buttons", kButtonPictureNames, 16}},
      {menuIcons, &MenuIcons, {"Icons", kMenuIconNames, 16}},
      {toolBarIcons, &ToolBarIcons, {"Icons", kToolBarIconNames, IconPixelSize(settings::g_settings.UISize)}},
  }};
  // requests and targets are filled in step, so pictures[i] belongs to targets[i]; unflagged
  // catalogues take no index.
  std::vector<ThemeRequest> requests;
  std::vector<PictureCatalogue*> targets;
  for (const auto& c : catalogues) {
    if (!c.wanted) continue;
    requests.push_back(c.request);
    targets.push_back(c.catalogue);
  }
  std::optional<ThemePictureBytes> pictures = ReadThemePictures(*zip, requests);
  if (!pictures) return;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    for (const auto& [name, bytes] : (*pictures)[i]) {
      // A picture that fails to decode or is too large leaves its slot holding the earlier
      // picture.
      QImage picture = DecodePng(bytes);
      if (!picture.isNull()) (*targets[i])[name] = std::move(picture);
    }
  }
}

}  // namespace tq::gui
