// Theme archives: the bytes as a ZIP through the bounded reader, the display
// name, theme.cfg and the picture entries of every catalogue; and the bytes
// as theme.cfg text through ThemeValue.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gui/theme_archive.h"
#include "platform/zip_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tq;
  std::string bytes(reinterpret_cast<const char*>(data), size);

  for (const char* section : {"Theme", "Buttons", "Icons"})
    for (const char* key : {"Name", "Convert", "New", "Add"}) (void)gui::ThemeValue(bytes, section, key);

  std::optional<platform::ZipArchive> zip = platform::ZipArchive::FromBytes(std::move(bytes));
  if (!zip) return 0;
  for (const auto& entry : zip->Entries()) (void)entry.name.size();
  (void)gui::ThemeDisplayNameOf(*zip);
  const gui::ThemeRequest requests[] = {
      {"Buttons", gui::kButtonPictureNames, 16},
      {"Icons", gui::kMenuIconNames, 16},
      {"Icons", gui::kToolBarIconNames, 48},
  };
  (void)gui::ReadThemePictures(*zip, requests);
  return 0;
}
