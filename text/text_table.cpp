#include "text/text_table.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/ini.h"
#include "platform/text_util.h"

namespace tq::text {
namespace {

constexpr std::string_view kMissing = "%NO_STRING_ERROR%";

struct TextGroup {
  std::string name;  // upper case
  int first = 0;
  int last = 0;
  std::array<int, 256> firstLetter{};  // first position of a key starting with that code
};

struct TextEntry {
  std::string_view key;    // upper case, in g_keyText
  std::string_view value;  // in the built-in data, or in g_fileTexts
};

// Index 0 of each array is a blank record, as lookups count from 1.
std::vector<TextGroup> g_groups;
std::vector<TextEntry> g_entries;
std::string g_keyText;                 // every key in upper case, one after another
std::vector<std::string> g_fileTexts;  // the language file's texts
int g_lastGroup = 0;

}  // namespace

void LoadTextTable(const std::string& languageFile) {
  std::span<const TextPair> data = BuiltinTextData();
  size_t groups = 0, entries = 0, keyBytes = 0;
  for (const TextPair& p : data) {
    if (platform::EqualsNoCase(p.first, "_END_")) break;
    if (platform::EqualsNoCase(p.first, "_GROUP_")) {
      ++groups;
    } else {
      ++entries;
      keyBytes += p.first.size();
    }
  }
  g_groups.assign(groups + 1, TextGroup{});
  g_entries.assign(entries + 1, TextEntry{});
  g_fileTexts.clear();
  g_keyText.clear();
  // Reserved whole, so the keys' views into it stay valid as it fills.
  g_keyText.reserve(keyBytes);
  g_lastGroup = 0;

  int g = 0, n = 0;
  for (const TextPair& p : data) {
    if (platform::EqualsNoCase(p.first, "_END_")) break;
    if (platform::EqualsNoCase(p.first, "_GROUP_")) {
      g_groups[g].last = n;
      ++g;
      g_groups[g].name = platform::UpperAscii(p.second);
      g_groups[g].first = n + 1;
      continue;
    }
    const size_t at = g_keyText.size();
    g_keyText += platform::UpperAscii(p.first);
    g_entries[++n] = {std::string_view(g_keyText).substr(at), p.second};
  }
  g_groups[g].last = n;

  for (size_t gi = 1; gi < g_groups.size(); ++gi) {
    TextGroup& group = g_groups[gi];
    if (group.last < group.first) continue;
    // By key, then by text; string_view compares by unsigned character code.
    std::sort(g_entries.begin() + group.first, g_entries.begin() + group.last + 1,
              [](const TextEntry& a, const TextEntry& b) {
                const int order = a.key.compare(b.key);
                return order != 0 ? order < 0 : a.value < b.value;
              });
    unsigned char previous = 0;
    for (int k = group.first; k <= group.last; ++k) {
      const std::string_view key = g_entries[k].key;
      unsigned char c = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
      if (k == group.first ? c != 0 : c != previous) group.firstLetter[c] = k;
      previous = c;
    }
  }

  if (languageFile.empty()) return;
  std::optional<platform::IniFile> file = platform::IniFile::Load(languageFile);
  if (!file) return;
  // Reserved whole: the entries keep views into it.
  g_fileTexts.reserve(entries);
  for (size_t gi = 1; gi < g_groups.size(); ++gi) {
    const TextGroup& group = g_groups[gi];
    for (int k = group.first; k <= group.last; ++k)
      if (const std::string* value = file->Value(group.name, g_entries[k].key)) {
        g_fileTexts.push_back(*value);
        g_entries[k].value = g_fileTexts.back();
      }
  }
}

std::string LangText(std::string_view group, std::string_view key) {
  std::string upperGroup = platform::UpperAscii(group);
  std::string upperKey = platform::UpperAscii(key);
  if (g_lastGroup <= 0 || static_cast<size_t>(g_lastGroup) >= g_groups.size() ||
      g_groups[g_lastGroup].name != upperGroup) {
    g_lastGroup = 0;
    for (size_t gi = 1; gi < g_groups.size(); ++gi)
      if (g_groups[gi].name == upperGroup) {
        g_lastGroup = static_cast<int>(gi);
        break;
      }
  }
  if (g_lastGroup == 0) return std::string(kMissing);
  const TextGroup& g = g_groups[g_lastGroup];
  unsigned char c = upperKey.empty() ? 0 : static_cast<unsigned char>(upperKey[0]);
  for (int k = c ? g.firstLetter[c] : 0; k != 0 && k <= g.last; ++k) {
    int order = upperKey.compare(g_entries[k].key);
    // Both compare by unsigned character code, as the sort does.
    if (order == 0) return std::string(g_entries[k].value);
    if (order < 0) break;
  }
  return std::string(kMissing);
}

std::string ExpandParams(std::string_view text, std::string_view p1, std::string_view p2,
                         std::string_view p3, std::string_view p4) {
  std::string out(text);
  if (out.empty()) return out;
  const std::string_view values[] = {p1, p2, p3, p4};
  for (int n = 0; n < 4; ++n) {
    if (values[n].empty()) continue;
    std::string placeholder = "%s" + std::to_string(n + 1) + "%";
    out = platform::ReplaceNoCase(out, placeholder, values[n]);
  }
  return out;
}

}  // namespace tq::text
