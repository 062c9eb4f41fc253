#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"

namespace tq::cli {

// Exit statuses: a calling script learns from them how the run went.
enum ExitStatus : int {
  kExitSuccess = 0,      // converted, help, version, desktop window
  kExitFailure = 1,      // an "Error: " line of the run, or "Conversion stopped"
  kExitParseError = 2,   // the command line was refused
  kExitLockRefused = 3,  // another instance of this version runs (nothing printed)
};

// What start-up does once the command line has been looked at.
struct CommandLineResult {
  enum class Next {
    Exit,           // console mode ran: end with `status`
    Desktop,        // no input file and no error: the main window
    UninstallPage,  // -U
    SnapshotTool,   // -T [FOLDER], with an existing folder
  };
  Next next = Next::Desktop;
  int status = kExitSuccess;
  std::string folder;  // the snapshot tool's target folder, ending in "/"
};

// Console mode: runs help, version or the conversion itself; the uninstall
// page and the snapshot tool need the desktop module and are handed back.
CommandLineResult RunCommandLine(const Arguments& args);

// The names of the stand-alone commands (help, version ...), upper case;
// only the first argument can give one.
std::vector<std::string_view> CommandNames();

}  // namespace tq::cli
