/*
 * Turns the argument list into settings. Each argument is reduced to an upper-case name and looked
 * up first among the options of kOptions, then among the switches. Its value comes from the same
 * argument after "=", or from the next argument for the short -i, -o and -c. ParseOptions writes
 * paths, the output extension and the run mode into engine::g_context, hands profiles to
 * LoadProfile and switches to ApplySwitch, and returns quiet, pause or the first error. Whatever
 * was applied before an error stays applied.
 */
#include "cli/arguments.h"

#include "cli/switches.h"
#include "engine/conversion_context.h"
#include "platform/text_util.h"

namespace tq::cli {
namespace {

constexpr OptionRow kOptions[] = {
    {"-I", Option::Input},      {"--INPUT", Option::Input},           {"-O", Option::Output},
    {"--OUTPUT", Option::Output}, {"-C", Option::Conversion},          {"--CONVERSION", Option::Conversion},
    {"--PROFILE", Option::Profile}, {"-D", Option::Debug},             {"--DEBUG", Option::Debug},
    {"-Q", Option::Quiet},      {"--QUIET", Option::Quiet},           {"-P", Option::Pause},
    {"--PAUSE", Option::Pause},
};

// A straight scan of the table; the name must already be upper case, as ParameterName gives it,
// and a miss returns nullptr so the caller goes on to the switches.
const OptionRow* FindOption(std::string_view name) {
  for (const OptionRow& row : kOptions)
    if (row.name == name) return &row;
  return nullptr;
}

std::string_view Trimmed(const Arguments& args, size_t index) {
  return index < args.size() ? platform::Trim(args[index]) : std::string_view();
}

// substr stops at the text's end, so a text shorter than the prefix compares unequal instead of
// throwing.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// -i, -o and -c: the next argument in the short form, the text after "=" in
// the long one. Nothing, or something that looks like an option, is refused.
bool PathValue(const Arguments& args, size_t& i, const std::string& name, std::string& value) {
  // The short form moves `i` onto the next argument, so the option loop does not read the path
  // again as an argument of its own; past the end the value is "" and refused.
  if (!StartsWith(name, "--")) ++i;
  value = ParameterValue(args, i);
  return !value.empty() && value.front() != '-';
}

// Switches and --profile take their value after "="; a single "-" may lead
// (negative numbers), two may not: that is the switch itself without "=".
bool SwitchValue(const Arguments& args, size_t i, std::string& value) {
  value = ParameterValue(args, i);
  return !value.empty() && !StartsWith(value, "--");
}

}  // namespace

std::span<const OptionRow> OptionTable() { return kOptions; }

std::string ParameterName(const Arguments& args, size_t index) {
  std::string_view arg = Trimmed(args, index);
  if (!StartsWith(arg, "-")) return {};
  // Only the long form is cut at "=": "--width=5" gives "--WIDTH", while "-i=x" stays whole as
  // "-I=X" and matches no option.
  if (StartsWith(arg, "--")) arg = arg.substr(0, arg.find('='));
  return platform::UpperAscii(arg);
}

std::string ParameterValue(const Arguments& args, size_t index) {
  std::string_view arg = Trimmed(args, index);
  size_t equals = arg.find('=');
  if (StartsWith(arg, "--") && equals != std::string_view::npos) return std::string(arg.substr(equals + 1));
  return std::string(arg);
}

std::string ContinueQuoted(const Arguments& args, size_t& index, std::string value) {
  // A lone `"` both begins and ends with a quote and comes back as it is; a quote never closed
  // takes every argument left.
  if (value.empty() || value.front() != '"' || value.back() == '"') return value;
  while (index + 1 < args.size()) {
    ++index;
    value += ' ';
    value += ParameterValue(args, index);
    if (!value.empty() && value.back() == '"') break;
  }
  return value;
}

std::string RemoveQuotes(std::string_view value) { return std::string(platform::Trim(value, "\"")); }

ParseOutcome ParseOptions(const Arguments& args) {
  engine::ConversionContext& c = engine::g_context;
  ParseOutcome out;
  auto fail = [&](std::string_view error) {
    out.error = error;
    return out;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = ParameterName(args, i);
    if (name.empty()) continue;
    std::string value;
    if (const OptionRow* row = FindOption(name)) {
      switch (row->option) {
        case Option::Input:
        case Option::Output:
          if (!PathValue(args, i, name, value)) return fail(kIncorrectParameters);
          // Paths are joined again: the arguments `"my` and `pic.pcx"` become `my pic.pcx`; the -c
          // value is not joined.
          value = RemoveQuotes(ContinueQuoted(args, i, value));
          if (row->option == Option::Input) {
            // ConsoleMode 1 is what RunCommandLine checks to run a conversion instead of opening
            // the desktop; -o alone does not set it.
            c.ConsoleMode = 1;
            c.SourceRoot = value;
          } else {
            c.OutputFolder = value;
          }
          break;
        case Option::Conversion:
          if (!PathValue(args, i, name, value)) return fail(kIncorrectParameters);
          c.OutputExtension = RemoveQuotes(value);
          break;
        case Option::Profile:
          if (!SwitchValue(args, i, value)) return fail(kIncorrectParameters);
          if (!LoadProfile(RemoveQuotes(ContinueQuoted(args, i, value)))) return fail(kInvalidProfile);
          break;
        case Option::Debug: c.RunMode = "DEBUG"; break;
        case Option::Quiet: out.quiet = true; break;
        case Option::Pause: out.pause = true; break;
      }
      continue;
    }
    const SwitchRow* row = FindSwitch(name);
    if (!row) continue;  // unknown options and stray words are skipped
    // A flag reaches ApplySwitch with an empty value; every other kind needs one after "=" in the
    // same argument.
    if (row->kind != SwitchKind::Flag) {
      if (!SwitchValue(args, i, value)) return fail(kIncorrectParameters);
      if (TakesQuotedText(*row)) value = RemoveQuotes(ContinueQuoted(args, i, value));
    }
    ApplySwitch(*row, value);
  }
  return out;
}

}  // namespace tq::cli
