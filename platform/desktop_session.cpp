/*
 * Decides from environment variables whether a window can be shown, and turns quit signals into a
 * byte on a pipe. WatchQuitSignals makes the pipe once and installs a handler that writes to it;
 * later calls return the same read end. StopWatchingQuitSignals restores the default actions and
 * closes both ends, after which a new call builds everything again.
 */
#include "platform/desktop_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>

#include "platform/text_util.h"

namespace tq::platform {
namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  // An empty value counts as unset, so DISPLAY="" does not count as a display.
  return value && *value;
}

// Qt platforms that talk to a display server; any other one draws without.
bool NeedsDisplayServer(std::string_view platform) {
  // "vnc:size=800x600" is judged as "vnc" and needs no server; "wayland-egl" matches by prefix; an
  // empty entry counts as needing one.
  std::string_view name = platform.substr(0, platform.find(':'));  // "vnc:size=..." and the like
  return name.empty() || name == "xcb" || name.substr(0, 7) == "wayland";
}

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};
int g_quitPipe[2] = {-1, -1};

extern "C" void OnQuitSignal(int) {
  // errno is saved because write may change it under the code that the signal interrupted.
  int saved = errno;
  char byte = 'q';
  // The write end is non-blocking, so when the pipe is full the byte is dropped instead of
  // stalling the handler.
  if (g_quitPipe[1] >= 0) (void)!write(g_quitPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

bool DisplayAvailable() {
  if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY")) return true;
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (!platform || !*platform) return false;
  // A ";"-separated list is tried in order; one usable entry is enough.
  for (const std::string& entry : Split(platform, ';'))
    if (!NeedsDisplayServer(entry)) return true;
  return false;
}

int WatchQuitSignals() {
  if (g_quitPipe[0] >= 0) return g_quitPipe[0];
  if (pipe2(g_quitPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_quitPipe[0] = g_quitPipe[1] = -1;
    return -1;
  }
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART makes most system calls interrupted by these signals resume instead of failing with
  // EINTR.
  action.sa_flags = SA_RESTART;
  for (int signal : kQuitSignals) sigaction(signal, &action, nullptr);
  return g_quitPipe[0];
}

void StopWatchingQuitSignals() {
  // The handlers are reset before the descriptors close, and each descriptor is set to -1 as it
  // closes, so OnQuitSignal never writes to a closed descriptor.
  for (int signal : kQuitSignals) std::signal(signal, SIG_DFL);
  for (int& fd : g_quitPipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

}  // namespace tq::platform
