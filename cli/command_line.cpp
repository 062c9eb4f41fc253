/*
 * Decides what start-up does with the arguments. With none, the desktop opens and nothing is
 * reset. Otherwise the conversion state, default settings and text table are reset first. A first
 * argument naming a command then runs it or hands it back, and any other list goes through
 * ParseOptions. Its result picks an error exit, the desktop, or a console conversion whose status
 * becomes the exit status.
 */
#include "cli/command_line.h"

#include "app/build_info.h"
#include "cli/console_run.h"
#include "cli/help.h"
#include "engine/conversion_context.h"
#include "platform/console.h"
#include "platform/system.h"
#include "platform/text_util.h"
#include "settings/defaults.h"
#include "text/text_table.h"

namespace tq::cli {
namespace {

enum class Command { UninstallPage, SnapshotTool, Version, Help };

struct CommandRow {
  std::string_view name;
  Command command;
};

// Only the first argument can be one of these.
constexpr CommandRow kCommands[] = {
    {"-U", Command::UninstallPage}, {"-T", Command::SnapshotTool}, {"-V", Command::Version},
    {"--VERSION", Command::Version}, {"-H", Command::Help},         {"-?", Command::Help},
    {"--HELP", Command::Help},
};

// Runs before ParseOptions, so the switches and profiles on the command line overwrite the
// defaults instead of being overwritten by them.
void PrepareConsoleMode() {
  // The format catalogues are built-in tables: nothing to build here.
  engine::ResetConversionState();
  settings::SetDefaultSettings(1);
  text::LoadTextTable();
}

void PrintBanner() {
  platform::PrintLine(app::TitleWithVersion());
  platform::PrintLine(platform::ReplaceAll(app::CompanyNotice(), "©", "(c)"));
  platform::PrintLine(app::WebSite());
  platform::PrintLine(" ");
}

// -T [FOLDER]: the folder the pictures go to, the program's own when none
// is named; "" when it is no existing folder.
std::string SnapshotFolder(const Arguments& args) {
  std::string folder = ParameterValue(args, 1);
  if (folder.empty()) folder = engine::g_context.ProgramFolder;
  // The slash is added before the check: "-t shots" looks for "shots/".
  if (!folder.ends_with('/')) folder.push_back('/');
  return platform::IsFolder(folder) ? folder : "";
}

CommandLineResult RunCommand(Command command, const Arguments& args) {
  using Next = CommandLineResult::Next;
  switch (command) {
    case Command::UninstallPage:
      return {Next::UninstallPage, kExitSuccess, {}};
    case Command::SnapshotTool: {
      // RunMode is set even when the folder turns out not to exist; that case exits with success
      // and prints nothing.
      engine::g_context.RunMode = std::string(engine::kSnapshotRunMode);
      std::string folder = SnapshotFolder(args);
      if (folder.empty()) return {Next::Exit, kExitSuccess, {}};
      return {Next::SnapshotTool, kExitSuccess, folder};
    }
    case Command::Version:
      platform::OpenConsole();
      PrintVersion();
      break;
    case Command::Help:
      platform::OpenConsole();
      PrintHelp();
      break;
  }
  return {Next::Exit, kExitSuccess, {}};
}

}  // namespace

std::vector<std::string_view> CommandNames() {
  std::vector<std::string_view> names;
  for (const CommandRow& row : kCommands) names.push_back(row.name);
  return names;
}

CommandLineResult RunCommandLine(const Arguments& args) {
  using Next = CommandLineResult::Next;
  if (args.empty()) return {Next::Desktop, kExitSuccess, {}};
  PrepareConsoleMode();

  // Upper-cased, so "-v" and "--version=x" both match; a command name later in the list goes to
  // ParseOptions like any other argument.
  std::string first = ParameterName(args, 0);
  for (const CommandRow& row : kCommands)
    if (row.name == first) return RunCommand(row.command, args);

  ParseOutcome parsed = ParseOptions(args);
  if (!parsed.error.empty()) {
    platform::OpenConsole();
    platform::SetConsoleTitle(app::TitleWithVersion());
    platform::PrintLine("Error: " + parsed.error);
    if (parsed.pause) platform::WaitForKey();
    return {Next::Exit, kExitParseError, {}};
  }
  // Without -i no conversion runs: switches alone, or -o alone, still open the desktop.
  if (engine::g_context.ConsoleMode != 1) return {Next::Desktop, kExitSuccess, {}};

  platform::OpenConsole();
  platform::SetConsoleTitle(app::TitleWithVersion());
  if (!parsed.quiet) PrintBanner();
  int status = RunConsoleConversion(parsed.quiet);
  if (parsed.pause) platform::WaitForKey("Press any key to exit.");
  return {Next::Exit, status, {}};
}

}  // namespace tq::cli
