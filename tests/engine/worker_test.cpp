// The worker's own copy of a run and its pause gate, as a desktop front end
// drives them: the front end keeps handling events while the worker runs.
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "engine/conversion_context.h"
#include "engine/worker.h"
#include "platform/system.h"
#include "settings/defaults.h"
#include "tests/support/pcx_writer.h"
#include "tests/support/temp_dir.h"

namespace tq::engine {
namespace {

using namespace std::chrono_literals;

class WorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings::SetDefaultSettings(0);
    ResetConversionState();
    g_context.OutputFolder = dir.path();
    g_context.OutputExtension = "bmp";
    g_context.OutputFormatId = FIF_BMP;
    g_context.AutoBitDepth = 1;
    g_progress = ProgressFields{};
    g_progress.ConversionRunning = 1;
  }
  void TearDown() override { ResumeWorker(); }
  std::string Input(const std::string& name) {
    std::vector<std::uint8_t> pcx = test::WritePcx({8, 1, 4, 3, std::vector<std::uint32_t>(12, 7)});
    std::string path = dir / name;
    test::WriteFileBytes(path, std::string(pcx.begin(), pcx.end()));
    return path;
  }
  // Starts the worker paused, with its job taken here as the window does.
  std::future<int> StartPaused() {
    PauseWorker();
    return std::async(std::launch::async, [job = TakeWorkerJob()]() mutable { return ConversionWorker(std::move(job)); });
  }
  // Waits for the worker; a worker that does not end is let go before failing.
  bool Ends(std::future<int>& worker) {
    bool ended = worker.wait_for(5s) == std::future_status::ready;
    if (!ended) ResumeWorker();
    worker.wait();
    return ended;
  }
  test::TempDir dir;
};

TEST_F(WorkerTest, ChangesMadeWhileARunLastsDoNotReachIt) {
  g_inputFiles[Input("a.pcx")] = {1, ""};
  settings::g_settings.FilenameMask = "%filename%_first.%ext%";
  std::future<int> worker = StartPaused();
  // What the window might do meanwhile: another mask, another input list.
  settings::g_settings.FilenameMask = "%filename%_second.%ext%";
  g_inputFiles.clear();
  g_inputFiles[Input("b.pcx")] = {1, ""};
  ResumeWorker();
  ASSERT_TRUE(Ends(worker));
  EXPECT_TRUE(platform::FileExists(dir / "a_first.bmp"));
  EXPECT_FALSE(platform::FileExists(dir / "a_second.bmp"));
  EXPECT_FALSE(platform::FileExists(dir / "b_first.bmp"));
  EXPECT_EQ(g_progress.ConvertedCount, 1);
}

TEST_F(WorkerTest, AStopWhilePausedEndsTheWorker) {
  for (const char* name : {"1.pcx", "2.pcx", "3.pcx"}) g_inputFiles[Input(name)] = {1, ""};
  std::future<int> worker = StartPaused();
  std::this_thread::sleep_for(50ms);
  StopWorker();
  ASSERT_TRUE(Ends(worker)) << "a stop made while the worker was paused left it waiting";
  EXPECT_EQ(g_progress.ConvertedCount, 0);
  EXPECT_FALSE(platform::FileExists(dir / "1.bmp"));
}

}  // namespace
}  // namespace tq::engine
