/*
 * Puts a shell script named xdg-open in a temporary directory at the front of PATH and points
 * TQ_OPEN_LOG at a log file there, so each run of the script appends its arguments as one line.
 * The constructor saves both variables and the destructor restores them, unsetting TQ_OPEN_LOG if
 * it was unset before. The readers wait, then reread the whole log.
 */
#include "tests/support/fake_opener.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace tq::test {

FakeOpener::FakeOpener() {
  const char* path = std::getenv("PATH");
  savedPath_ = path ? path : "";
  if (const char* log = std::getenv("TQ_OPEN_LOG")) {
    hadLog_ = true;
    savedLog_ = log;
  }
  std::string script = dir_ / "xdg-open";
  // One short write per call, so that calls close together never mix.
  WriteFileBytes(script, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$TQ_OPEN_LOG\"\n");
  chmod(script.c_str(), 0755);
  setenv("PATH", (dir_.path() + ":" + savedPath_).c_str(), 1);
  setenv("TQ_OPEN_LOG", (dir_ / "opened.log").c_str(), 1);
}

FakeOpener::~FakeOpener() {
  setenv("PATH", savedPath_.c_str(), 1);
  if (hadLog_) setenv("TQ_OPEN_LOG", savedLog_.c_str(), 1);
  else unsetenv("TQ_OPEN_LOG");
}

std::vector<std::string> FakeOpener::Lines() const {
  std::vector<std::string> lines;
  std::istringstream in(ReadFileBytes(dir_ / "opened.log"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> FakeOpener::WaitFor(size_t count) const {
  // Rereads the log every 10 ms, at most 1000 times, so the wait lasts about ten seconds at most.
  for (int i = 0; i < 1000 && Lines().size() < count; ++i) usleep(10000);
  return Lines();
}

std::vector<std::string> FakeOpener::AfterAPause() const {
  usleep(300000);
  return Lines();
}

void FakeOpener::Clear() const { WriteFileBytes(dir_ / "opened.log", ""); }

}  // namespace tq::test
