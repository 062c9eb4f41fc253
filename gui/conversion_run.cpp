/*
 * Checks the main window's fields and runs a conversion. StartConversion copies the input path,
 * output folder and output extension into the global conversion context. It then runs the kChecks
 * table in order, sets the output format fields, records the folder in the history, and calls
 * RunProgressDialog. That function starts a worker thread and runs a local event loop in which a
 * 15 ms timer copies the progress that the worker shares under g_progressMutex into the window.
 * While that loop runs, g_stopForQuit lets StopConversionForQuit stop the run. Afterwards the
 * watermark font that a check loaded is freed.
 */
#include "gui/conversion_run.h"

#include <atomic>
#include <thread>

#include <QComboBox>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "app/build_info.h"
#include "engine/conversion_context.h"
#include "engine/drawing.h"
#include "engine/formats.h"
#include "engine/input_files.h"
#include "engine/worker.h"
#include "gui/desktop.h"
#include "gui/input_output.h"
#include "gui/main_window.h"
#include "gui/message_boxes.h"
#include "gui/progress_window.h"
#include "platform/system.h"
#include "platform/text_util.h"
#include "settings/app_settings.h"
#include "text/text_table.h"

namespace tq::gui {
namespace {

settings::AppSettings& S() { return settings::g_settings; }
engine::ConversionContext& C() { return engine::g_context; }

// ---- Checks before a run ----------------------------------------------------

bool NoInputFiles() { return engine::g_inputFiles.empty(); }
bool NoOutputFolder() { return C().OutputFolder.empty(); }
// Comes after NoOutputFolder in kChecks, so back() below never sees an empty string.
bool OutputFolderMissing() {
  // A run starts with the folder ending in "/".
  if (C().OutputFolder.back() != '/') C().OutputFolder += '/';
  return !platform::IsFolder(C().OutputFolder);
}
// A resize is asked for, but its width is 0.
bool NoResizeWidth() { return S().DoImageResize != 0 && S().ImageWidth == 0; }
bool NoResizeHeight() { return S().DoImageResize != 0 && S().ImageHeight == 0; }
bool WatermarkFontFails() {
  // DoWatermark 1 is the font watermark and 2 the picture watermark, as the checks below use them.
  if (S().DoWatermark != 1) return false;
  // The font is loaded here for the run and freed after it.
  const engine::DrawingApi* drawing = engine::Drawing();
  return !drawing || !drawing->loadWatermarkFont();
}
bool NoWatermarkPicture() { return S().DoWatermark == 2 && S().WatermarkImage.empty(); }
bool WatermarkPictureEmpty() { return S().DoWatermark == 2 && platform::FileSize(S().WatermarkImage) == 0; }

std::string OutputFolderText() { return C().OutputFolder; }
std::string WatermarkFontText() { return S().WatermarkFont; }
std::string WatermarkPictureText() { return S().WatermarkImage; }

// One row of the start-up checks: a test that returns true on failure, the key of its warning, and
// an optional source for the warning's parameter.
struct Check {
  bool (*fails)();
  std::string_view message;  // group "Msg"
  std::string (*parameter)();  // %s1%, when the message has one
};
// In this order; the first failure ends the start.
const Check kChecks[] = {
    {&NoInputFiles, "Empty input files", nullptr},
    {&NoOutputFolder, "Empty output folder", nullptr},
    {&OutputFolderMissing, "Invalid output folder", &OutputFolderText},
    {&NoResizeWidth, "Invalid width", nullptr},
    {&NoResizeHeight, "Invalid height", nullptr},
    {&WatermarkFontFails, "Invalid watermark font", &WatermarkFontText},
    {&NoWatermarkPicture, "Empty watermark image", nullptr},
    {&WatermarkPictureEmpty, "Invalid watermark image", &WatermarkPictureText},
};

// The item data holds an index into app::OutputExtensions; no selection (-1) or an index past the
// end gives an empty extension.
std::string SelectedOutputExtension() {
  QComboBox* list = MainControls().outputFormatList;
  int index = list->currentIndex();
  if (index < 0) return {};
  size_t at = static_cast<size_t>(list->itemData(index).toInt());
  return at < app::OutputExtensions.size() ? std::string(app::OutputExtensions[at]) : std::string();
}

// Fields whose format lookup fails keep the values they already had.
void SetOutputFormatFields() {
  engine::ConversionContext& c = C();
  if (const engine::OutputFormat* format = engine::FindOutputFormat(c.OutputExtension)) c.OutputFormatId = format->fif;
  if (const engine::OutputFormat* options = engine::FindFormatOptions(c.OutputExtension)) {
    // The bit depth is read from the settings member that the format entry points to; depth 0
    // turns AutoBitDepth on (1), and 24, for example, turns it off (0).
    c.OutputBitDepth = S().*(options->bpp);
    c.OutputSaveFlags = engine::EncoderFlags(c.OutputExtension);
  }
  c.AutoBitDepth = c.OutputBitDepth == 0 ? 1 : 0;
}

// ---- The run ---------------------------------------------------------------

QString Msg(std::string_view key) { return QString::fromStdString(text::LangText("Msg", key)); }
// Fills the "Progress" message with the two counts, for example 3 and 10.
QString ProgressText(int done, int total) {
  return QString::fromStdString(
      text::ExpandParams(text::LangText("Msg", "Progress"), std::to_string(done), std::to_string(total)));
}

// The run in progress, for a session that ends meanwhile.
std::function<void()> g_stopForQuit;

}  // namespace

// Works on UTF-32 code points so a multi-byte character is never split. With n = 11 and 20
// characters, h = (11 - 3) / 2 = 4 and the result is 4 + 3 + 4 = 11 characters; for n < 5, h is 0
// and only "..." remains.
std::string ShortenPath(const std::string& text, int n) {
  std::u32string chars = QString::fromStdString(text).toStdU32String();
  if (chars.empty() || static_cast<int>(chars.size()) <= n) return text;
  size_t h = static_cast<size_t>(std::max(0, (n - 3) / 2));
  std::u32string shortened = chars.substr(0, h) + U"..." + chars.substr(chars.size() - h);
  return QString::fromStdU32String(shortened).toStdString();
}

// Blocks in a nested event loop until the user closes the window after the worker has ended, or a
// quit ends it.
void RunProgressDialog() {
  const int total = static_cast<int>(engine::g_inputFiles.size());
  const QString converting = QString::fromStdString(text::LangText("Dialog", "Convert Progress"));

  ProgressWindow window(MainWindowWidget());
  window.setWindowTitle(converting);
  window.okButton()->setEnabled(false);
  // The range is total + 1, so the bar reaches its end only when workerEnded marks the run
  // complete, not after the last file.
  window.progressBar()->setRange(0, total + 1);
  window.progressBar()->setValue(0);
  window.show();
  DisableMainWindow();
  window.activateWindow();
  window.setFocus();

  // The average character width of the window's font fits a path into the
  // 280-pixel text.
  int cw = QFontMetrics(window.fileText()->font()).horizontalAdvance(QStringLiteral("abc123:\\-")) / 9;
  // A zero width would make the division below fail, so 7 pixels stands in.
  if (cw <= 0) cw = 7;
  // For example, cw = 7 gives 40 characters.
  const int maxChars = 280 / cw;

  {
    // Cleared under the lock before the thread starts, so no index from an earlier run is shown.
    std::lock_guard<std::mutex> lock(engine::g_progressMutex);
    engine::g_progress = engine::ProgressFields{};
    engine::g_progress.ConversionRunning = 1;
  }
  // The worker gets its own copy of the settings and the input list here,
  // on this thread, before it starts.
  std::atomic<bool> ended{false};
  // `ended` is atomic so that the timer sees the store made on the worker thread; the reference
  // stays valid because the thread is joined before this function returns.
  std::thread worker([job = engine::TakeWorkerJob(), &ended]() mutable {
    engine::ConversionWorker(std::move(job));
    ended = true;
  });
  // False once the worker has been joined; this keeps workerEnded from running or joining twice.
  bool workerKnown = true;
  int shown = 0;
  // 1 once the user or a quit has asked for a stop; the OR below keeps it there.
  int stopped = 0;
  // Set only by the quit path, so that workerEnded ends the loop without waiting for OK.
  bool closeWhenDone = false;

  QEventLoop loop;
  QTimer poll;
  poll.setInterval(15);

  auto showProgress = [&](int f, const std::string& file) {
    // Only forward steps redraw; polls that see the same index do nothing.
    if (f <= shown) return;
    shown = f;
    window.setWindowTitle(converting + " " + ProgressText(f, total));
    std::string text = file;
    // The estimated pixel width decides: 50 characters at cw = 7 are 350 > 280 pixels, so the path
    // is cut to maxChars (40).
    if (cw * static_cast<int>(QString::fromStdString(file).size()) > 280) text = ShortenPath(file, maxChars);
    window.fileText()->setText(QString::fromStdString(text));
    window.progressBar()->setValue(f);
  };
  auto readProgress = [&] {
    int f;
    std::string file;
    {
      std::lock_guard<std::mutex> lock(engine::g_progressMutex);
      f = engine::g_progress.ProgressIndex;
      file = engine::g_progress.ProgressFile;
    }
    showProgress(f, file);
  };
  auto workerEnded = [&] {
    // Returns at once, since `ended` is set only after ConversionWorker has returned.
    worker.join();
    workerKnown = false;
    // A file converted between two polls still counts as shown.
    readProgress();
    int converted;
    {
      std::lock_guard<std::mutex> lock(engine::g_progressMutex);
      converted = engine::g_progress.ConvertedCount;
    }
    if (stopped == 1) {
      SetStatusText(Msg("Conversion is not complete").toStdString());
      window.fileText()->setText(Msg("Conversion is not complete"));
      window.setWindowTitle(Msg("Conversion is not complete") + " " + ProgressText(shown, total));
    } else {
      SetStatusText(Msg("Conversion complete").toStdString());
      window.setWindowTitle(Msg("Conversion complete") + " " + ProgressText(shown, total));
      window.fileText()->setText(QString::fromStdString(text::ExpandParams(
          text::LangText("Msg", "Files converted"), std::to_string(converted), std::to_string(total))));
      // Only a complete run fills the last step reserved by the range.
      window.progressBar()->setValue(total + 1);
    }
    window.okButton()->setEnabled(true);
    window.okButton()->setFocus();
    // Without this, a quit would leave the loop waiting for an OK that nobody clicks.
    if (closeWhenDone) loop.quit();
  };
  QObject::connect(&poll, &QTimer::timeout, &window, [&] {
    if (!workerKnown) return;
    if (ended) workerEnded();
    else readProgress();
  });
  QObject::connect(window.okButton(), &QPushButton::clicked, &window, [&] {
    // The button is disabled until the worker ends; this check also ignores any earlier click.
    if (!workerKnown) loop.quit();
  });
  // Covers three cases: the worker is already joined, it has ended but is not yet joined, or it is
  // still running and the user is asked.
  window.onCloseRequest = [&] {
    if (!workerKnown) {
      loop.quit();
      return;
    }
    if (ended) {
      workerEnded();
      loop.quit();
      return;
    }
    // The worker waits at its next safe point while the user decides.
    poll.stop();
    engine::PauseWorker();
    int answer = AskBreakConversion();
    engine::ResumeWorker();
    if (answer == 1) engine::StopWorker();
    // A stop once asked for stays asked for.
    stopped = stopped | answer;
    poll.start();
  };
  // If the worker still runs, the loop ends later in workerEnded through closeWhenDone.
  g_stopForQuit = [&] {
    stopped = 1;
    closeWhenDone = true;
    engine::StopWorker();
    if (!workerKnown) loop.quit();
  };

  poll.start();
  loop.exec();
  poll.stop();
  g_stopForQuit = nullptr;
  // A std::thread destroyed while still joinable calls std::terminate, so it is joined here if any
  // path left it unjoined.
  if (worker.joinable()) worker.join();

  EnableMainWindow();
  window.hide();
  if (QWidget* main = MainWindowWidget()) main->setFocus();
}

// Calls the stop that RunProgressDialog has installed; false when no run is in progress.
bool StopConversionForQuit() {
  if (!g_stopForQuit) return false;
  g_stopForQuit();
  return true;
}

// The field holds a single path, so g_inputFiles gets at most one entry.
void StartConversion() {
  engine::ConversionContext& c = C();
  const MainWindowControls& w = MainControls();
  c.InputPath = std::string(platform::Trim(w.inputFileField->text().toStdString()));
  engine::g_inputFiles.clear();
  // As for a dropped file, a path that does not exist passes; an empty file does not.
  if (engine::IsInputCandidate(c.InputPath)) engine::g_inputFiles[c.InputPath] = engine::InputFileEntry{1, ""};
  c.OutputFolder = std::string(platform::Trim(w.outputFolderList->currentText().toStdString()));
  c.OutputExtension = SelectedOutputExtension();
  SetStatusText(text::LangText("General", "Preparing"));

  // The first failing check ends the start before any format field or history entry changes; a
  // check with a parameter fills %s1% of its message.
  for (const Check& check : kChecks) {
    if (!check.fails()) continue;
    SetStatusText(text::LangText("Msg", "Conversion is not complete"));
    std::string message = text::LangText("Msg", check.message);
    ShowWarning(check.parameter ? text::ExpandParams(message, check.parameter()) : message);
    return;
  }

  SetOutputFormatFields();
  // Every run that starts puts its folder first in the history.
  if (RememberOutputFolder(c.OutputFolder)) FillOutputFolderList();
  SetStatusText(text::LangText("General", "Converting"));
  RunProgressDialog();
  // Frees the font that WatermarkFontFails loaded; the checks after it fail only when DoWatermark
  // is 2, so a loaded font always gets here.
  if (S().DoWatermark == 1)
    if (const engine::DrawingApi* drawing = engine::Drawing()) drawing->freeWatermarkFont();
}

}  // namespace tq::gui
