/*
 * Runs the program under test as a child process in three ways: to completion with standard output
 * and error captured, left in the background with all output sent to /dev/null, or on a
 * pseudo-terminal where a key is typed once a prompt appears. Each way first builds the argument
 * and environment arrays with `Prepare` in the parent. The child then only redirects descriptors
 * and calls `Exec`, which resets signal handling and the working folder before `execve`. `Drain`
 * and `Reap` enforce a one-minute deadline, so a hung program is killed. Also here are a sandbox
 * of private user folders, CR LF text helpers, formatting of a settings field as text, and a
 * sample PCX maker.
 */
#include "tests/support/cli_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <variant>

#include "tests/support/pcx_writer.h"
#include <filesystem>

// Declared here so `Prepare` can copy the test runner's environment.
extern char** environ;

namespace tq::test {
namespace {

using Clock = std::chrono::steady_clock;
// One deadline covers reading output and waiting for the exit.
constexpr auto kRunLimit = std::chrono::seconds(60);

// The pointer vectors point into the strings of `argv` and `envp` and end with a null, as `execve`
// needs, so those strings must not change until the exec.
struct ChildSetup {
  std::vector<std::string> argv;
  std::vector<std::string> envp;
  std::vector<char*> argPointers;
  std::vector<char*> envPointers;
};

// The executable becomes argv[0]. The environment is the runner's own, minus `unset`, then
// overlaid with `env`, so a name in both ends up set. Entries without '=' are dropped.
ChildSetup Prepare(const std::vector<std::string>& args, const RunSetup& setup) {
  ChildSetup c;
  c.argv.push_back(setup.executable);
  c.argv.insert(c.argv.end(), args.begin(), args.end());
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    size_t eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const std::string& name : setup.unset) env.erase(name);
  for (const auto& [name, value] : setup.env) env[name] = value;
  for (const auto& [name, value] : env) c.envp.push_back(name + "=" + value);
  for (std::string& a : c.argv) c.argPointers.push_back(a.data());
  c.argPointers.push_back(nullptr);
  for (std::string& e : c.envp) c.envPointers.push_back(e.data());
  c.envPointers.push_back(nullptr);
  return c;
}

// Runs in the forked child. A failed `chdir` exits with 126 and a failed `execve` with 127, and
// the parent sees these as ordinary exit statuses. Calls that cannot change a signal's action
// simply fail and are ignored.
[[noreturn]] void Exec(ChildSetup& c, const RunSetup& setup) {
  // The program starts as a shell starts it, not with what the test runner
  // ignores or blocks (under nohup, SIGHUP would stay ignored).
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  for (int s = 1; s < NSIG; ++s) sigaction(s, &byDefault, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (!setup.workFolder.empty() && chdir(setup.workFolder.c_str()) != 0) _exit(126);
  execve(c.argPointers[0], c.argPointers.data(), c.envPointers.data());
  _exit(127);
}

// Clamped at 0 because a negative timeout makes `poll` wait forever.
int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// Waits for the child until the deadline, then kills it. `signal` receives
// the signal that ended it, if any.
int Reap(pid_t pid, Clock::time_point deadline, int* signal = nullptr) {
  int status = 0;
  while (true) {
    // Checks every 2 ms without blocking, so the deadline can be enforced.
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) return -1;
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      // Waits after the kill so the child does not stay a zombie.
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(2000);
  }
  if (signal && WIFSIGNALED(status)) *signal = WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads from the descriptors until all have ended; false when the deadline
// passed first.
bool Drain(std::vector<std::pair<int, std::string*>> sources, Clock::time_point deadline) {
  char buffer[4096];
  while (!sources.empty()) {
    std::vector<pollfd> polls;
    // Rebuilt each round because ended sources are removed.
    for (const auto& source : sources) polls.push_back(pollfd{source.first, POLLIN, 0});
    int ready = poll(polls.data(), polls.size(), RemainingMs(deadline));
    if (ready == 0) return false;
    if (ready < 0) {
      if (errno == EINTR) continue;
      return true;
    }
    // Walks backwards so erasing entry i leaves the indices still to be visited unchanged.
    for (size_t i = polls.size(); i-- > 0;) {
      if (polls[i].revents == 0) continue;
      ssize_t n = read(polls[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sources[i].second->append(buffer, static_cast<size_t>(n));
      } else if (!(n < 0 && errno == EINTR)) {
        sources.erase(sources.begin() + static_cast<long>(i));  // ended, or EIO once a terminal closed
      }
    }
  }
  return true;
}

}  // namespace

BackgroundRun::BackgroundRun(const std::vector<std::string>& args, const RunSetup& setup) {
  ChildSetup c = Prepare(args, setup);
  // The child gets /dev/null on all three standard descriptors. If `fork` fails, `pid_` stays
  // negative and both `Stop` and the destructor do nothing.
  pid_ = fork();
  if (pid_ == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    Exec(c, setup);
  }
}

BackgroundRun::~BackgroundRun() {
  if (pid_ > 0) Stop(SIGKILL);
}

int BackgroundRun::Stop(int signal) {
  if (pid_ <= 0) return -1;
  kill(pid_, signal);
  int status = Reap(pid_, Clock::now() + kRunLimit);
  // Cleared so a second `Stop` returns -1 and the destructor sends nothing.
  pid_ = -1;
  return status;
}

ProgramRun RunExecutable(const std::vector<std::string>& args, const RunSetup& setup) {
  ChildSetup c = Prepare(args, setup);
  int out[2], err[2], in[2] = {-1, -1};
  // The pipes are close-on-exec, so only the copies moved onto descriptors 0 to 2 reach the
  // program.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
  int input = -1;
  if (setup.input == Input::OpenPipe) {
    if (pipe2(in, O_CLOEXEC) != 0) return {};
    input = in[0];
  } else {
    input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  }
  pid_t pid = fork();
  if (pid == 0) {
    dup2(input, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    Exec(c, setup);
  }
  // The parent must close its write ends, or `Drain` would never see end of file on the pipes.
  close(out[1]);
  close(err[1]);
  close(input);
  ProgramRun run;
  auto deadline = Clock::now() + kRunLimit;
  bool ended = Drain({{out[0], &run.out}, {err[0], &run.err}}, deadline);
  close(out[0]);
  close(err[0]);
  // If draining ran out of time, `Reap` gets a deadline of now and kills the child at once, unless
  // it has already ended.
  run.status = Reap(pid, ended ? deadline : Clock::now());
  // The write end of an open input pipe is held until the child has ended, so the program's
  // standard input stays open and silent the whole time.
  if (in[1] >= 0) close(in[1]);
  return run;
}

TerminalRun RunOnTerminal(const std::vector<std::string>& args, const RunSetup& setup, const std::string& prompt,
                          const std::string& key, int signal) {
  TerminalRun run;
  ChildSetup c = Prepare(args, setup);
  // O_NOCTTY keeps the test runner from taking this terminal as its own.
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return run;
  std::string slaveName = ptsname(master);
  pid_t pid = fork();
  if (pid == 0) {
    // A new session has no controlling terminal, so the first terminal the child opens becomes it.
    setsid();
    int slave = open(slaveName.c_str(), O_RDWR);  // becomes the controlling terminal
    if (slave < 0) _exit(125);
    termios t{};
    tcgetattr(slave, &t);
    t.c_oflag &= static_cast<tcflag_t>(~OPOST);  // output bytes exactly as written
    tcsetattr(slave, TCSANOW, &t);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    close(slave);
    Exec(c, setup);
  }
  auto deadline = Clock::now() + kRunLimit;
  char buffer[4096];
  // Reads until the prompt appears, the deadline passes, or the terminal reports end or an error.
  while (run.output.find(prompt) == std::string::npos && Clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, RemainingMs(deadline)) <= 0) continue;
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    run.output.append(buffer, static_cast<size_t>(n));
  }
  int status = 0;
  // `waitpid` with WNOHANG returns 0 only while the child is still running.
  run.runningAtPrompt = waitpid(pid, &status, WNOHANG) == 0;
  if (run.runningAtPrompt) {
    if (write(master, key.data(), key.size()) < 0) {
      // the status below tells
    }
    if (signal != 0) kill(pid, signal);
    // Collects what the program prints after the key, until its side of the terminal closes.
    Drain({{master, &run.output}}, deadline);
    run.status = Reap(pid, deadline, &run.endedBySignal);
  } else {
    // The child already ended before the prompt showed, so its status is taken directly and no key
    // is sent.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (WIFSIGNALED(status)) run.endedBySignal = WTERMSIG(status);
  }
  // The master side reports the modes the program's side of the terminal has.
  termios modes{};
  if (tcgetattr(master, &modes) == 0) {
    run.echo = (modes.c_lflag & ECHO) != 0;
    run.canonical = (modes.c_lflag & ICANON) != 0;
  }
  close(master);
  return run;
}

ConsoleSandbox::ConsoleSandbox() {
  // `runtime` is made owner-only, as the XDG base directory rules require for XDG_RUNTIME_DIR.
  for (const std::string& folder : {home(), config(), runtime(), work()}) std::filesystem::create_directories(folder);
  std::filesystem::permissions(runtime(), std::filesystem::perms::owner_all);
}

RunSetup ConsoleSandbox::Setup() const {
  RunSetup setup;
  setup.workFolder = work();
  setup.env = {{"HOME", home()}, {"XDG_CONFIG_HOME", config()}, {"XDG_RUNTIME_DIR", runtime()}};
  return setup;
}

ProgramRun ConsoleSandbox::Run(const std::vector<std::string>& args) const { return RunExecutable(args, Setup()); }

// Walks both folders recursively; entries below `work` and `runtime` are not listed.
std::vector<std::string> ConsoleSandbox::UserFiles() const {
  std::vector<std::string> found;
  for (const std::string& folder : {home(), config()})
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      found.push_back(std::filesystem::relative(entry.path(), root_.path()).string());
  return found;
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// For example, "a\r\nb" gives {"a", "b"}, "a\r\n" gives {"a"}, and "" gives no lines.
std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) {
      lines.push_back(text.substr(pos));
      break;
    }
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

// `FieldRef` holds a pointer to a member, and `std::visit` picks the branch by the member's type.
// For example, a real 0.5 gives "0.5" and 1.0 gives "1". Every other type is cast to int first.
std::string FieldAsText(const settings::FieldRef& field, const settings::AppSettings& s) {
  return std::visit(
      [&](auto member) -> std::string {
        using T = std::remove_cv_t<std::remove_reference_t<decltype(s.*member)>>;
        if constexpr (std::is_same_v<T, std::string>) {
          return s.*member;
        } else if constexpr (std::is_same_v<T, settings::Real>) {
          char buffer[64];
          std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(s.*member));
          return buffer;
        } else {
          return std::to_string(static_cast<int>(s.*member));
        }
      },
      field);
}

std::string MakeIndexedPcx(int width, int height) {
  PcxPixels pixels;
  pixels.width = width;
  pixels.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.values.push_back(static_cast<std::uint32_t>((x + 3 * y) % 256));
  PcxOptions options;
  // The palette is 768 bytes, one red, green, blue triple per entry.
  for (int i = 0; i < 256; ++i) {
    options.trailingPalette.push_back(static_cast<std::uint8_t>(i));
    options.trailingPalette.push_back(static_cast<std::uint8_t>(255 - i));
    options.trailingPalette.push_back(static_cast<std::uint8_t>(i / 2));
  }
  std::vector<std::uint8_t> bytes = WritePcx(pixels, options);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace tq::test
