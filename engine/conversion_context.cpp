/*
 * Defines the globals shared by the front ends and the worker. RunSettings returns the settings of
 * the innermost live RunSettingsScope on the calling thread, or settings::g_settings when there is
 * none. ResetConversionState returns the context to its starting values and rebuilds the accepted
 * extensions.
 */
#include "engine/conversion_context.h"

#include "engine/input_files.h"
#include "platform/system.h"

namespace tq::engine {

ConversionContext g_context;
InputFileMap g_inputFiles;
std::vector<std::string> g_acceptedInputExtensions{std::string()};
ProgressFields g_progress;
std::mutex g_progressMutex;

namespace {
thread_local const settings::AppSettings* t_runSettings = nullptr;
}  // namespace

const settings::AppSettings& RunSettings() { return t_runSettings ? *t_runSettings : settings::g_settings; }

// Scopes nest: each one saves the pointer it replaced and restores it when destroyed, so scopes on
// a thread must end in the reverse order they began.
RunSettingsScope::RunSettingsScope(const settings::AppSettings& s) : previous_(t_runSettings) { t_runSettings = &s; }
RunSettingsScope::~RunSettingsScope() { t_runSettings = previous_; }

void ResetConversionState() {
  ConversionContext& c = g_context;
  c.ProgramFolder = platform::ExecutableFolder();
  c.ConsoleMode = 0;
  c.AppearanceChange = 0;
  c.RandomNumber = platform::RandomNumber(1, 99999);
  c.FileNumber = 1;
  c.ConsoleInputFormat.clear();
  c.InputPath.clear();
  c.SourceRoot.clear();
  c.CurrentSubfolder.clear();
  c.OutputPath.clear();
  c.OutputFolder.clear();
  c.OutputExtension.clear();
  c.SourceBitDepth = 0;
  c.OutputBitDepth = 0;
  c.OutputFormatId = 0;
  c.OutputSaveFlags = 0;
  c.AutoBitDepth = 0;
  c.PreferencesStartSection = 0;
  g_inputFiles.clear();
  BuildAcceptedExtensions();
}

}  // namespace tq::engine
