#include "platform/console.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <optional>

namespace tq::platform {
namespace {

constexpr std::string_view kCountsAsKey = "\n";
constexpr int kPollMilliseconds = 20;

// The modes raw mode replaced, for the signal handler to put back.
termios g_cookedModes{};
std::atomic<bool> g_rawActive{false};  // lock-free, so the handler may read it
// Signals that end the process while it waits for a key: Ctrl+C and the
// quit key still work in raw mode, and a closed terminal or `kill` must not
// leave the shell without echo and line editing.
constexpr int kEndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
struct sigaction g_previousActions[std::size(kEndingSignals)];
bool g_handled[std::size(kEndingSignals)] = {};

extern "C" void RestoreTerminalAndEnd(int signal) {
  if (g_rawActive) tcsetattr(STDIN_FILENO, TCSANOW, &g_cookedModes);
  // The signal's own default action ends the process, so the parent sees
  // the status it expects (130 in a shell for Ctrl+C).
  struct sigaction original {};
  original.sa_handler = SIG_DFL;
  sigemptyset(&original.sa_mask);
  sigaction(signal, &original, nullptr);
  raise(signal);  // blocked here; delivered as the handler returns
}

void CatchEndingSignals() {
  struct sigaction action {};
  action.sa_handler = RestoreTerminalAndEnd;
  sigemptyset(&action.sa_mask);
  for (int signal : kEndingSignals) sigaddset(&action.sa_mask, signal);
  for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
    g_handled[i] = false;
    if (sigaction(kEndingSignals[i], nullptr, &g_previousActions[i]) != 0) continue;
    // A signal the caller ignores (nohup, say) stays ignored.
    if (g_previousActions[i].sa_handler == SIG_IGN) continue;
    g_handled[i] = sigaction(kEndingSignals[i], &action, nullptr) == 0;
  }
}

void ReleaseEndingSignals() {
  for (size_t i = 0; i < std::size(kEndingSignals); ++i)
    if (g_handled[i]) sigaction(kEndingSignals[i], &g_previousActions[i], nullptr);
}

// Characters arrive one by one, unechoed; Ctrl+C still interrupts, and the
// terminal gets its modes back when it does. One at a time.
class RawTerminal {
 public:
  RawTerminal() {
    if (tcgetattr(STDIN_FILENO, &g_cookedModes) != 0) return;
    termios raw = g_cookedModes;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    // Armed before the modes change, so no signal finds the terminal raw
    // without a way back.
    g_rawActive = true;
    CatchEndingSignals();
    active_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
    if (!active_) Release();
  }
  ~RawTerminal() {
    if (!active_) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &g_cookedModes);
    Release();
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

 private:
  static void Release() {
    g_rawActive = false;
    ReleaseEndingSignals();
  }
  bool active_ = false;
};

void WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nobody reads any more; the run goes on regardless
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// One look at standard input, the terminal already raw.
std::string PendingKey() {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  int ready = poll(&p, 1, 0);
  if (ready < 0) return errno == EINTR ? std::string() : std::string(kCountsAsKey);
  if (ready == 0) return {};
  if (p.revents & POLLIN) {
    char buffer[16];
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) return std::string(buffer, static_cast<size_t>(n));
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return {};
  }
  return std::string(kCountsAsKey);  // end of input, hang-up or error
}

}  // namespace

void OpenConsole() { std::signal(SIGPIPE, SIG_IGN); }

void PrintLine(std::string_view text) {
  // stdio may hold earlier output; keep the order.
  std::fflush(stdout);
  std::string line(text);
  line += "\r\n";
  WriteAll(line);
}

void SetConsoleTitle(std::string_view title) {
  if (!isatty(STDOUT_FILENO)) return;
  std::string escape = "\x1b]0;";
  for (char c : title)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) escape += c;  // no control bytes in the escape
  escape += '\a';
  std::fflush(stdout);
  WriteAll(escape);
}

std::string ReadPendingKey() {
  if (!isatty(STDIN_FILENO)) return std::string(kCountsAsKey);
  RawTerminal raw;
  return PendingKey();
}

void WaitForKey(std::string_view prompt) {
  bool terminal = isatty(STDIN_FILENO);
  std::optional<RawTerminal> raw;  // held for the whole wait, so no key slips past between looks
  if (terminal) raw.emplace();
  if (!prompt.empty()) PrintLine(prompt);
  if (!terminal) return;
  while (PendingKey().empty()) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    poll(&p, 1, kPollMilliseconds);
  }
}

}  // namespace tq::platform
