// The real executable on its way into the desktop window: no display, no
// window module, a second start, and the end of a session.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "settings/app_settings.h"
#include "settings/config_file.h"
#include "tests/support/cli_support.h"

namespace tq::test {
namespace {

using namespace std::chrono_literals;

// Without a display the desktop path says so in one line, with status 1,
// and never reaches the toolkit's abort.
TEST(DesktopStart, WithoutADisplayOneLineAndStatusOne) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    const char* says;
  } const cases[] = {
      {"over ssh", {}, "no display to open the window on"},
      {"a display nobody serves", {{"DISPLAY", ":987"}}, "cannot open the desktop window: "},
      {"only a platform that needs one", {{"QT_QPA_PLATFORM", "xcb"}}, "no display to open the window on"},
  };
  for (const Case& c : cases) {
    ConsoleSandbox box;
    RunSetup setup = box.Setup();
    setup.unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    for (const auto& [name, value] : c.env) setup.env[name] = value;
    ProgramRun run = RunExecutable({}, setup);
    EXPECT_EQ(run.status, 1) << c.name;  // -1 would be a signal: an abort
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.name << ": " << run.err;
  }
}

// A program whose window module is missing says why, in the loader's words.
TEST(DesktopStart, AMissingWindowModuleIsAClearFailure) {
  ConsoleSandbox box;
  std::filesystem::copy_file(TQ_EXECUTABLE, box.work() + "tornquil");
  RunSetup setup = box.Setup();
  setup.executable = box.work() + "tornquil";
  ProgramRun run = RunExecutable({}, setup);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot load the desktop window: libtornquil-gui.so"), std::string::npos) << run.err;
}

bool CatchesSigterm(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
  return false;
}

// While the window is open a second start is refused silently; a session
// that ends (log-out) closes the window as the user would, settings kept.
TEST(DesktopStart, ASecondStartIsRefusedAndTheSessionEndsInOrder) {
  ConsoleSandbox box;
  RunSetup setup = box.Setup();
  setup.env["QT_QPA_PLATFORM"] = "offscreen";
  BackgroundRun first({}, setup);
  // The window is up once its main loop listens for the end of the session.
  auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!CatchesSigterm(first.pid()) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(CatchesSigterm(first.pid()));

  ProgramRun second = RunExecutable({}, setup);
  EXPECT_EQ(second.status, 3);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, "");

  EXPECT_EQ(first.Stop(SIGTERM), 0);
  settings::AppSettings saved;
  saved.ConfigPath = box.config() + "Vellumark/tornquil/config.ini";
  ASSERT_TRUE(std::filesystem::exists(saved.ConfigPath));
  settings::LoadSettings(saved);
  EXPECT_EQ(saved.WindowWidth, 510);
  EXPECT_EQ(saved.WindowHeight, 260);
  EXPECT_EQ(saved.IsMaximized, 0);
}

}  // namespace
}  // namespace tq::test
