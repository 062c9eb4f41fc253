/*
 * Runs one conversion job on the worker thread and provides the pause gate the front end controls.
 * The gate is a flag under its own mutex with a condition variable: PauseWorker sets it,
 * ResumeWorker clears it and wakes waiters, and PassPauseGate blocks while it is set. For each
 * input file the worker passes the gate, checks ConversionRunning under g_progressMutex, publishes
 * progress and converts the file. Each success updates the naming counters and the output's file
 * time.
 */
#include "engine/worker.h"

#include <condition_variable>

#include "engine/conversion_context.h"
#include "engine/pipeline.h"
#include "platform/system.h"
#include "settings/app_settings.h"

namespace tq::engine {
namespace {

std::mutex g_gateMutex;
std::condition_variable g_gateChanged;
bool g_paused = false;

// Mode 1 copies the input's modification time when it can be read, and mode 2 sets the custom
// time, converting it from local time to UTC.
void SetFileTime(const std::string& input, const std::string& output) {
  switch (RunSettings().FileTimestamp) {
    case 1:
      if (auto t = platform::ModificationTime(input)) platform::SetModificationTime(output, *t);
      break;
    case 2:
      platform::SetModificationTime(output, platform::LocalToUtc(RunSettings().CustomTimestamp));
      break;
    default:
      break;  // the time of writing stays
  }
}

}  // namespace

void PauseWorker() {
  std::lock_guard<std::mutex> lock(g_gateMutex);
  g_paused = true;
}

void ResumeWorker() {
  {
    std::lock_guard<std::mutex> lock(g_gateMutex);
    g_paused = false;
  }
  g_gateChanged.notify_all();
}

void StopWorker() {
  {
    // Running is cleared before the gate opens, so a worker paused between files wakes and then
    // ends at its check, while one paused inside a file finishes that file first.
    std::lock_guard<std::mutex> lock(g_progressMutex);
    g_progress.ConversionRunning = 0;
  }
  ResumeWorker();
}

void PassPauseGate() {
  std::unique_lock<std::mutex> lock(g_gateMutex);
  // The predicate returns at once when the gate is open and rechecks the flag after every wakeup.
  g_gateChanged.wait(lock, [] { return !g_paused; });
}

WorkerJob TakeWorkerJob() { return WorkerJob{settings::g_settings, g_inputFiles}; }

int ConversionWorker(const std::function<void(const std::string&)>& print) {
  return ConversionWorker(TakeWorkerJob(), print);
}

int ConversionWorker(WorkerJob job, const std::function<void(const std::string&)>& print) {
  RunSettingsScope scope(job.settings);
  ConversionContext& c = g_context;
  // Debug lines need console mode 1, run mode "DEBUG" and a non-empty callback.
  const bool debug = c.ConsoleMode == 1 && c.RunMode == "DEBUG" && print;
  int taken = 0, converted = 0;
  for (const auto& [path, entry] : job.inputFiles) {
    // Passing the gate before the running check lets a stop that opens the gate take effect before
    // the next file starts.
    PassPauseGate();
    {
      std::lock_guard<std::mutex> lock(g_progressMutex);
      if (g_progress.ConversionRunning == 0) break;
    }
    // taken counts files started, from 1, and is published as ProgressIndex; converted counts only
    // results of 1.
    ++taken;
    c.InputPath = path;
    c.CurrentSubfolder = entry.subfolder;
    {
      std::lock_guard<std::mutex> lock(g_progressMutex);
      g_progress.ProgressIndex = taken;
      g_progress.ProgressFile = c.InputPath;
    }
    if (debug) print("Processing: " + c.InputPath);
    std::int8_t result = ConvertFile();
    if (debug) {
      print("Saving As: " + c.OutputPath);
      print(result == 1 ? "OK" : "Not OK");
    }
    if (result == 1) {
      ++converted;
      // The number and the random value move on only after a success, so a failed file uses up
      // neither; the file time is set once the output has been written.
      c.RandomNumber = platform::RandomNumber(1, 99999);
      ++c.FileNumber;
      SetFileTime(c.InputPath, c.OutputPath);
    }
  }
  // The lock is held until the function returns.
  std::lock_guard<std::mutex> lock(g_progressMutex);
  g_progress.ConvertedCount = converted;
  return 0;
}

}  // namespace tq::engine
