#pragma once
// A plain window in place of the main window, for the dialogs' tests: it
// keeps the contract of gui/desktop.h that the dialogs rely on.
#include <QWidget>

#include "gui/desktop.h"

namespace tq::gui {

QWidget* g_standInMainWindow = nullptr;

QWidget* MainWindowWidget() { return g_standInMainWindow; }
void DisableMainWindow() {
  if (g_standInMainWindow) g_standInMainWindow->setEnabled(false);
}
void EnableMainWindow() {
  if (!g_standInMainWindow) return;
  g_standInMainWindow->setEnabled(true);
  g_standInMainWindow->activateWindow();
}

}  // namespace tq::gui
