#pragma once

namespace tq::platform {

// True when a window can be shown: DISPLAY or WAYLAND_DISPLAY is set, or
// QT_QPA_PLATFORM asks for a platform that needs no display server
// (offscreen, minimal, vnc, linuxfb, eglfs ...). Over ssh without X
// forwarding it is false, and the program says so instead of letting the
// toolkit abort.
bool DisplayAvailable();

// SIGTERM, SIGINT and SIGHUP (log-out, Ctrl+C in the starting terminal)
// become a byte on the returned descriptor, so the window can end through
// its orderly shutdown and keep its settings. -1 when no pipe can be made.
int WatchQuitSignals();
// Back to the default actions; the descriptors are closed.
void StopWatchingQuitSignals();

}  // namespace tq::platform
