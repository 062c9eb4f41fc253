// Prints tornquil's bash completion script, built from the program's own
// option, switch and keyword tables: the completion offers exactly what the
// parser accepts, and a new switch or keyword needs no second edit here.
//
//   tq_print_bash_completion [OUTPUT]    (standard output without OUTPUT)

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/build_info.h"
#include "cli/arguments.h"
#include "cli/command_line.h"
#include "cli/keywords.h"
#include "cli/switches.h"
#include "engine/formats.h"
#include "platform/text_util.h"
#include "settings/app_settings.h"

namespace {

using tq::cli::Option;
using tq::cli::SwitchKind;
using tq::cli::SwitchRow;
using tq::platform::LowerAscii;
using S = tq::settings::AppSettings;

// How the value of an option or switch is completed.
enum class ValueKind { None, InputFile, File, Folder, OutputExtension, Font };

// Blank-separated, as the shell side splits its lists with read -a; an empty list gives "".
std::string Join(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// "pcx" -> "[pP][cC][xX]": extensions are matched without regard to case.
std::string AnyCasePattern(std::string_view extension) {
  // Characters without case, digits for instance, stay single: "jp2" gives "[jJ][pP]2".
  std::string out;
  for (char c : extension) {
    std::string lower = LowerAscii(std::string(1, c)), upper = tq::platform::UpperAscii(std::string(1, c));
    out += lower == upper ? lower : "[" + lower + upper + "]";
  }
  return out;
}

// The short and long forms of an option share a kind; Debug, Quiet and Pause take no value and get
// no completion.
ValueKind OptionValue(Option option) {
  switch (option) {
    case Option::Input: return ValueKind::InputFile;
    case Option::Output: return ValueKind::Folder;
    case Option::Conversion: return ValueKind::OutputExtension;
    case Option::Profile: return ValueKind::File;
    default: return ValueKind::None;
  }
}

// Text switches that name a file or a font; other texts (colours, the
// watermark text, the mask) have nothing to offer.
ValueKind TextValue(const SwitchRow& row) {
  // The field pointers into the settings decide, not the switch names.
  if (row.field == tq::settings::FieldRef(&S::WatermarkImage)) return ValueKind::File;
  if (row.field == tq::settings::FieldRef(&S::WatermarkFont)) return ValueKind::Font;
  return ValueKind::None;
}

// The words a switch's value can take: its keyword table, or for a bit-depth
// switch 0 (automatic) and the depths its format offers.
std::vector<std::string> SwitchWords(const SwitchRow& row) {
  std::vector<std::string> words;
  if (row.kind == SwitchKind::Word) {
    for (const tq::cli::Keyword& k : tq::cli::KeywordWords(row.table)) {
      // Several keywords may lower to the same word; only the first is kept, in table order.
      std::string word = LowerAscii(k.word);
      bool seen = false;
      for (const std::string& w : words) seen = seen || w == word;
      if (!seen) words.push_back(word);
    }
  } else if (row.kind == SwitchKind::Num) {
    for (const tq::engine::OutputFormat& format : tq::engine::OutputFormatTable()) {
      // A numeric switch gets words only when its field is some output format's bit-depth field
      // and that format lists depths; any other number is left to the user, with no case at all.
      if (row.field != tq::settings::FieldRef(format.bpp) || format.bitDepths.empty()) continue;
      words.push_back("0");
      for (int depth : tq::engine::BitDepthList(format)) words.push_back(std::to_string(depth));
    }
  }
  return words;
}

// Names of shell functions defined in kHelpers; "" for None tells the caller to write no case
// line.
std::string ValueAction(ValueKind kind) {
  switch (kind) {
    case ValueKind::InputFile: return "_tornquil_input_files";
    case ValueKind::File: return "_tornquil_files";
    case ValueKind::Folder: return "_tornquil_folders";
    case ValueKind::OutputExtension: return "_tornquil_words \"$_tornquil_output_extensions\"";
    case ValueKind::Font: return "_tornquil_fonts";
    case ValueKind::None: break;
  }
  return "";
}

// The shell half, written after the generated variables and case functions. _tornquil calls
// _tornquil_value_of for a --name=value word and _tornquil_next_of for the word after a short
// option. Both fall to "return 1" for a name with nothing to offer.
constexpr std::string_view kHelpers = R"(
# Candidates are matched without regard to case, as the program matches
# its names and words; they are offered in lower case.
# Lists are split without pathname expansion: "-?" and "[pP]..." are no
# patterns here.
_tornquil_words() {
    local w words lower=${_tornquil_value,,}
    read -ra words <<< "$1"
    for w in "${words[@]}"; do
        [[ $w == "$lower"* ]] && COMPREPLY+=("$_tornquil_prefix$w")
    done
}

# Option and switch names; the stand-alone commands only as the first
# argument. A name that takes "=" gets no blank after it.
_tornquil_names_for() {
    local names=$_tornquil_names
    (($1)) && names="$_tornquil_commands $names"
    _tornquil_words "$names"
    [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
}

_tornquil_files() {
    compopt -o filenames 2>/dev/null
    local f
    while IFS= read -r f; do COMPREPLY+=("$_tornquil_prefix$f"); done \
        < <(compgen -f -- "$_tornquil_value")
}

_tornquil_folders() {
    compopt -o filenames 2>/dev/null
    local f
    while IFS= read -r f; do COMPREPLY+=("$_tornquil_prefix$f"); done \
        < <(compgen -d -- "$_tornquil_value")
}

_tornquil_input_files() {
    compopt -o filenames 2>/dev/null
    local f p patterns
    read -ra patterns <<< "$_tornquil_input_patterns"
    while IFS= read -r f; do COMPREPLY+=("$_tornquil_prefix$f"); done \
        < <(compgen -d -- "$_tornquil_value"
            for p in "${patterns[@]}"; do
                compgen -f -X "!*.$p" -- "$_tornquil_value"
            done)
}

# Family names hold blanks: offered quoted for the shell.
_tornquil_fonts() {
    local f q lower=${_tornquil_value,,}
    while IFS= read -r f; do
        printf -v q '%q' "$f"
        [[ ${f,,} == "$lower"* ]] && COMPREPLY+=("$_tornquil_prefix$q")
    done < <(fc-list : family 2>/dev/null | cut -d, -f1 | sort -u)
}

_tornquil() {
    COMPREPLY=()
    local cword=$COMP_CWORD
    local cur=${COMP_WORDS[cword]} name=
    local _tornquil_prefix= _tornquil_value
    # bash splits "--name=value" at "=" (COMP_WORDBREAKS); the program
    # never does, so the pieces are put together again.
    if [[ $cur == "=" ]]; then
        name=${COMP_WORDS[cword-1]}
        cur=
        ((cword -= 1))
    elif ((cword > 1)) && [[ ${COMP_WORDS[cword-1]} == "=" ]]; then
        name=${COMP_WORDS[cword-2]}
        ((cword -= 2))
    elif [[ $cur == --*=* ]]; then
        # Not split: the whole word is replaced, name and all.
        name=${cur%%=*}
        _tornquil_prefix="$name="
        cur=${cur#*=}
    fi
    local prev=${COMP_WORDS[cword-1]}
    local first=$((cword == 1))
    # Typed quotes and backslashes are no part of the name being looked for.
    _tornquil_value=${cur#[\"\']}
    _tornquil_value=${_tornquil_value//\\/}

    if [[ $name == --* ]]; then
        _tornquil_value_of "${name,,}"
    elif [[ -n $name ]]; then
        :
    elif [[ $cur == -* ]]; then
        _tornquil_names_for $first
    else
        # Stray words are skipped by the program: offer the names instead.
        _tornquil_next_of "${prev,,}" || { [[ -z $cur ]] && _tornquil_names_for $first; }
    fi
    return 0
}

complete -F _tornquil tornquil
)";

}  // namespace

int main(int argc, char** argv) {
  // The whole script is built in memory first, so the output is written in one piece.
  std::ostringstream script;
  script << "# bash completion for tornquil, printed by the program's build from its\n"
            "# option, switch and keyword tables.\n\n";

  std::vector<std::string> commands;
  // Lower case because the helpers compare against the typed word lowered.
  for (std::string_view name : tq::cli::CommandNames()) commands.push_back(LowerAscii(name));

  std::vector<std::string> names;
  std::ostringstream cases, nextCases;
  for (const tq::cli::OptionRow& row : tq::cli::OptionTable()) {
    std::string name = LowerAscii(row.name);
    ValueKind kind = OptionValue(row.option);
    bool longForm = name.starts_with("--");
    // A long option that takes a value is offered as "--input=", so the helper sets nospace and
    // the value follows straight on; a short one is offered bare and its value completed as the
    // next word.
    names.push_back(name + (longForm && kind != ValueKind::None ? "=" : ""));
    // Debug, Quiet and Pause stop here: a name and no case.
    if (kind == ValueKind::None) continue;
    // The long forms take their value after "=", the short ones from the
    // next argument.
    (longForm ? cases : nextCases) << "        " << name << ") " << ValueAction(kind) << " ;;\n";
  }
  for (const SwitchRow& row : tq::cli::SwitchTable()) {
    std::string name = LowerAscii(row.name);
    // Every switch but a flag takes its value after "=", so it is offered with the sign attached.
    names.push_back(name + (row.kind == SwitchKind::Flag ? "" : "="));
    std::string action;
    // Keyword or bit-depth words come first. A text switch falls back to its file or font helper.
    // A switch with neither gets no case, so _tornquil_value_of fails and nothing is offered.
    if (std::vector<std::string> words = SwitchWords(row); !words.empty())
      action = "_tornquil_words \"" + Join(words) + "\"";
    else if (row.kind == SwitchKind::Text)
      action = ValueAction(TextValue(row));
    if (!action.empty()) cases << "        " << name << ") " << action << " ;;\n";
  }

  std::vector<std::string> outputs, patterns;
  // Output extensions go into a word list as they stand; input extensions become any-case glob
  // patterns for compgen -X.
  for (std::string_view ext : tq::app::OutputExtensions) outputs.emplace_back(ext);
  for (std::string_view ext : tq::app::InputExtensions) patterns.push_back(AnyCasePattern(ext));

  // Single-quoted assignments, then the two case functions, then kHelpers, whose last line
  // registers _tornquil for tornquil.
  script << "_tornquil_commands='" << Join(commands) << "'\n"
         << "_tornquil_names='" << Join(names) << "'\n"
         << "_tornquil_output_extensions='" << Join(outputs) << "'\n"
         << "_tornquil_input_patterns='" << Join(patterns) << "'\n\n"
         << "# The value after \"=\": the name before it decides.\n"
         << "_tornquil_value_of() {\n    case $1 in\n"
         << cases.str() << "        *) return 1 ;;\n    esac\n}\n\n"
         << "# The argument after an option that takes the next one.\n"
         << "_tornquil_next_of() {\n    case $1 in\n"
         << nextCases.str() << "        *) return 1 ;;\n    esac\n}\n"
         << kHelpers;

  if (argc < 2) {
    // With no OUTPUT the script goes to standard output, and the stream's state gives the exit
    // status.
    std::cout << script.str();
    return std::cout.good() ? 0 : 1;
  }
  // Binary, so the lines keep their bare "\n" on any platform, and truncated, so a longer earlier
  // script leaves no tail.
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << script.str();
  out.close();
  // close() sets the failbit when flushing fails, so this one test covers both the writes and the
  // close.
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
