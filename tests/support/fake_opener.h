#pragma once
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tq::test {

// While it lives, a stand-in for xdg-open is first on PATH: it writes its
// arguments, joined by blanks, as one line of a log instead of opening
// anything.
class FakeOpener {
 public:
  FakeOpener();
  ~FakeOpener();
  FakeOpener(const FakeOpener&) = delete;
  FakeOpener& operator=(const FakeOpener&) = delete;

  // The targets opened so far, once `count` have arrived or 10 seconds have
  // passed (the opener runs detached).
  std::vector<std::string> WaitFor(size_t count) const;
  // The targets opened so far, after giving a stray opener time to show up.
  std::vector<std::string> AfterAPause() const;
  void Clear() const;

 private:
  std::vector<std::string> Lines() const;
  TempDir dir_;
  std::string savedPath_;
  bool hadLog_ = false;
  std::string savedLog_;
};

}  // namespace tq::test
