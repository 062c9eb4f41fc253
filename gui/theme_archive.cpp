/*
 * Parses theme.cfg text and maps requested picture names to archive entries. FindNoCase and
 * TrimChar back ThemeValue, which finds a section, then a key line inside it, then the text after
 * that line's first equals sign. ThemeEntryName turns that value into an entry name.
 * ReadThemePictures reads theme.cfg once, resolves each request's names against the non-empty
 * entries, reads all wanted entries in one bounded ReadMany call and hands the bytes back per
 * request.
 */
#include "gui/theme_archive.h"

#include <algorithm>
#include <set>

#include "platform/zip_archive.h"

namespace tq::gui {
namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), LowerAscii);
  return text;
}

// theme.cfg is 8-bit text in any code page: only ASCII letters fold.
std::size_t FindNoCase(const std::string& text, const std::string& what, std::size_t from) {
  if (from > text.size()) return std::string::npos;
  auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), what.begin(), what.end(),
                        [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
  // An empty needle matches at from itself, so the caller gets from rather than npos.
  return it == text.end() && !what.empty() ? std::string::npos : static_cast<std::size_t>(it - text.begin());
}

void TrimChar(std::string& text, char c) {
  std::size_t first = text.find_first_not_of(c);
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  // Erasing the tail first keeps first valid, since it lies before the erased part.
  text.erase(text.find_last_not_of(c) + 1);
  text.erase(0, first);
}

}  // namespace

std::string TrimWhitespace(const std::string& text) {
  std::string out = text;
  for (char c : {' ', '\t', '\r', '\n'}) TrimChar(out, c);
  return out;
}

std::string ThemeValue(const std::string& text, const std::string& section, const std::string& key) {
  const std::size_t a = FindNoCase(text, "[" + section + "]", 0);
  if (a == std::string::npos) return "";
  std::size_t end = text.find('[', a + 1);
  if (end == std::string::npos) end = text.size();
  // Searching for CR LF before the key anchors it to a line start, and b points at that CR, so the
  // line taken below begins with the CR LF. Example: "[Theme]\r\nName= Blue \r\n" gives a 0, b 7
  // and the value "Blue".
  const std::size_t b = FindNoCase(text, "\r\n" + key, a);
  if (b == std::string::npos || b <= a || b >= end) return "";
  // Only a line that a CR LF ends counts: a Name cut off by the 255-byte
  // window must not yield half a name.
  const std::size_t c = text.find("\r\n", b + 1);
  if (c == std::string::npos) return "";
  const std::string line = text.substr(b, c - b);
  const std::size_t equals = line.find('=');
  if (equals == std::string::npos) return "";
  const std::size_t next = line.find('=', equals + 1);
  // Text after a second equals sign is dropped: "Name=a=b" yields "a".
  return TrimWhitespace(line.substr(equals + 1, next == std::string::npos ? std::string::npos : next - equals - 1));
}

std::string ThemeEntryName(const std::string& value, int sizeSuffix) {
  if (Lower(value).find(".png") != std::string::npos) return value;
  return value + "_" + std::to_string(sizeSuffix) + ".png";
}

std::string ThemeDisplayNameOf(const platform::ZipArchive& zip) {
  std::string head = zip.ReadPrefix(kThemeConfigEntry, kThemeNameBytes).value_or("");
  // Cuts the prefix at the first NUL byte, so nothing after it is searched.
  head.resize(std::min(head.find('\0'), head.size()));
  return ThemeValue(head, "Theme", "Name");
}

std::optional<ThemePictureBytes> ReadThemePictures(const platform::ZipArchive& zip,
                                                   std::span<const ThemeRequest> requests) {
  std::optional<std::string> cfg = zip.Read(kThemeConfigEntry, kMaxThemeConfigBytes);
  if (!cfg) return std::nullopt;

  // Entries that declare no data are as good as absent.
  std::set<std::string> present;
  for (const auto& entry : zip.Entries())
    if (entry.size > 0) present.insert(entry.name);

  // entryOf[i] keeps only names whose entry is present, while wanted merges them all, so an entry
  // asked for by two requests is read once.
  std::vector<std::map<std::string, std::string>> entryOf(requests.size());  // picture -> entry
  std::set<std::string> wanted;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    for (const char* name : requests[i].names) {
      std::string entry = ThemeEntryName(ThemeValue(*cfg, requests[i].section, name), requests[i].sizeSuffix);
      if (!present.count(entry)) continue;
      wanted.insert(entry);
      entryOf[i].emplace(name, std::move(entry));
    }
  }

  const std::map<std::string, std::string> data = zip.ReadMany(wanted, kMaxThemePictureBytes);
  ThemePictureBytes pictures(requests.size());
  for (std::size_t i = 0; i < requests.size(); ++i)
    for (const auto& [name, entry] : entryOf[i])
      if (auto it = data.find(entry); it != data.end()) pictures[i].emplace(name, it->second);
  return pictures;
}

}  // namespace tq::gui
