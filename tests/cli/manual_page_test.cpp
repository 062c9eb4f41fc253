// The manual page is written by hand; these checks keep it in step with the
// switch, keyword and option tables and the version.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/build_info.h"
#include "cli/arguments.h"
#include "cli/command_line.h"
#include "cli/keywords.h"
#include "cli/switches.h"
#include "platform/text_util.h"

namespace tq::cli {
namespace {

using platform::LowerAscii;

// EXPECT rather than ASSERT is used because gtest's ASSERT cannot be used in a function that
// returns a value. If the page is missing, a failure is recorded and no lines are returned, so the
// callers find no entries.
std::vector<std::string> ManualLines() {
  std::ifstream in(TQ_SOURCE_ROOT "/docs/tornquil.1");
  EXPECT_TRUE(in) << "docs/tornquil.1 is missing";
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // As a reader sees it: roff's minus signs and font changes removed.
    line = platform::ReplaceAll(line, "\\-", "-");
    // With the escapes removed, a tag written as "\fB\-\-width\fR" reads as "--width", which is
    // the form the tests look up.
    for (const char* font : {"\\fB", "\\fI", "\\fR", "\\fP"}) line = platform::ReplaceAll(line, font, "");
    lines.push_back(line);
  }
  return lines;
}

// One ".TP" entry: its tag lines (".TQ" adds more) and its text.
struct Entry {
  // Every tag line ends in a newline, including the first, so several tags never run together.
  std::string tags;
  std::string text;
};

// Every option or switch named in a tag, with the entry it heads.
std::map<std::string, Entry> EntriesByName() {
  std::vector<std::string> lines = ManualLines();
  std::vector<Entry> entries;
  for (size_t i = 0; i < lines.size(); ++i) {
    // The line after ".TP" is the first tag. Each following ".TQ" plus its next line adds another
    // tag, and i is moved past every line consumed so those lines are not read again as text.
    if (lines[i] == ".TP" && i + 1 < lines.size()) {
      entries.push_back({lines[++i] + "\n", ""});
      while (i + 2 < lines.size() && lines[i + 1] == ".TQ") {
        entries.back().tags += lines[i + 2] + "\n";
        i += 2;
      }
    } else if (lines[i].starts_with(".SH") || lines[i].starts_with(".SS") || lines[i] == ".PP") {
      // A section heading or paragraph break starts an empty entry, so the text after it is not
      // credited to the previous option.
      entries.push_back({});  // text outside any entry
    } else if (!entries.empty()) {
      entries.back().text += lines[i] + "\n";
    }
  }
  std::map<std::string, Entry> byName;
  // A name must start a line or follow whitespace or a quote, so dashes inside words are not
  // taken. The optional "=" is kept, so "--width=VALUE" is filed as "--width=". A name tagged in
  // two entries keeps the later one.
  static const std::regex name(R"((^|[\s"])(--?[a-z0-9?][a-z0-9-]*=?))");
  for (const Entry& entry : entries) {
    for (std::sregex_iterator it(entry.tags.begin(), entry.tags.end(), name), end; it != end; ++it)
      byName[(*it)[2]] = entry;
  }
  return byName;
}

bool HasWord(const std::string& text, const std::string& word) {
  // The word must be bounded by characters other than lower-case letters and digits, or by the
  // text's ends. So "lzw" matches in "lzw, jpeg" but not in "lzwx", and a dash counts as a
  // boundary.
  return std::regex_search(text, std::regex("(^|[^a-z0-9])" + word + "([^a-z0-9]|$)"));
}

TEST(ManualPage, EverySwitchHasAnEntryWithItsValueForm) {
  std::map<std::string, Entry> entries = EntriesByName();
  for (const SwitchRow& row : SwitchTable()) {
    std::string name = LowerAscii(row.name);
    // A switch with a value is shown as "--name=VALUE", an on/off one bare.
    std::string shown = row.kind == SwitchKind::Flag ? name : name + "=";
    EXPECT_TRUE(entries.contains(shown)) << "no entry for " << shown;
  }
}

TEST(ManualPage, EveryWordSwitchListsEveryWordOfItsTable) {
  std::map<std::string, Entry> entries = EntriesByName();
  for (const SwitchRow& row : SwitchTable()) {
    if (row.kind != SwitchKind::Word) continue;
    auto entry = entries.find(LowerAscii(row.name) + "=");
    // A missing entry is skipped here so the same gap is not reported twice.
    if (entry == entries.end()) continue;  // reported by the test above
    for (const Keyword& keyword : KeywordWords(row.table))
      EXPECT_TRUE(HasWord(entry->second.text, LowerAscii(keyword.word)))
          << LowerAscii(row.name) << " does not list " << LowerAscii(keyword.word);
  }
}

TEST(ManualPage, NamesTheProfileKeysThatDifferFromTheSwitches) {
  std::string page;
  for (const std::string& line : ManualLines()) page += line + "\n";
  for (const SwitchRow& row : SwitchTable()) {
    // A profile key equal to its switch name needs no mention of its own. The others must appear,
    // lower-cased, as a whole word anywhere on the page.
    if (row.profileKey == row.name) continue;
    EXPECT_TRUE(HasWord(page, LowerAscii(row.profileKey))) << row.profileKey;
  }
}

TEST(ManualPage, EveryOptionAndCommandHasAnEntry) {
  std::map<std::string, Entry> entries = EntriesByName();
  std::vector<std::string> names;
  for (const OptionRow& row : OptionTable()) {
    std::string name = LowerAscii(row.name);
    // Only these four options take a value. Their long "--" forms are therefore looked up with
    // "=", while short forms are always looked up bare.
    bool takesValue = row.option == Option::Input || row.option == Option::Output ||
                      row.option == Option::Conversion || row.option == Option::Profile;
    names.push_back(name.starts_with("--") && takesValue ? name + "=" : name);
  }
  // Command names are looked up lower-cased, just like switches and options.
  for (std::string_view command : CommandNames()) names.push_back(LowerAscii(command));
  for (const std::string& name : names) EXPECT_TRUE(entries.contains(name)) << "no entry for " << name;
}

TEST(ManualPage, HeaderCarriesTheVersionAndEveryExitStatusIsExplained) {
  std::vector<std::string> lines = ManualLines();
  ASSERT_FALSE(lines.empty());
  std::string header;
  for (const std::string& line : lines)
    if (line.starts_with(".TH ")) header = line;
  // The header must hold the quoted program name and version, with the version formatted as
  // VersionText formats it.
  EXPECT_NE(header.find("\"tornquil " + app::VersionText(app::ProgramVersion) + "\""), std::string::npos) << header;

  std::string statuses;
  bool inSection = false;
  for (const std::string& line : lines) {
    // Every ".SH" line resets the flag, so only the lines between ".SH EXIT STATUS" and the next
    // section are collected.
    if (line.starts_with(".SH")) inSection = line == ".SH EXIT STATUS";
    else if (inSection) statuses += line + "\n";
  }
  for (int status : {kExitSuccess, kExitFailure, kExitParseError, kExitLockRefused})
    EXPECT_NE(statuses.find(".B " + std::to_string(status) + "\n"), std::string::npos) << "exit status " << status;
}

}  // namespace
}  // namespace tq::cli
