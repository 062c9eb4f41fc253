#pragma once
#include <functional>
#include <string>

#include "engine/conversion_context.h"
#include "settings/app_settings.h"

namespace tq::engine {

// What one run works on: copies of the settings and of InputFiles. A front
// end that goes on handling events takes them on its own thread before it
// starts the worker, so nothing it does while the run lasts reaches the run.
struct WorkerJob {
  settings::AppSettings settings;
  InputFileMap inputFiles;
};
WorkerJob TakeWorkerJob();

// Converts every entry of g_inputFiles, publishing progress in g_progress
// under g_progressMutex. The front end sets ConversionRunning to 1 before it
// starts the worker and clears it (under the mutex) to stop between files.
// After a success: %n% advances, a new %rnd% is drawn and the file time is set.
// `print` receives the debug lines (console debug mode only).
int ConversionWorker(WorkerJob job, const std::function<void(const std::string&)>& print = {});
// The same with the job taken at the worker's own start: for a front end
// that waits for the worker and changes nothing meanwhile.
int ConversionWorker(const std::function<void(const std::string&)>& print = {});

// A gate the worker passes between files and between pipeline steps; the
// front end closes it to pause the worker and opens it to let it go on.
void PauseWorker();
void ResumeWorker();
// Asks the worker to end between files: clears ConversionRunning and opens
// the gate, so a paused worker ends as well instead of waiting for ever.
void StopWorker();
// Called by the worker at its safe points; blocks while the gate is closed.
void PassPauseGate();

}  // namespace tq::engine
