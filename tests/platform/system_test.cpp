// Saving through a temporary file: what the user set up on the old file
// (its permissions, a symbolic link to it) survives the replacement.
#include "platform/system.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>

#include "tests/support/temp_dir.h"

// Every umask call of this program passes here: reading the umask means
// setting it, and a test wants to see who does.
std::atomic<int> g_umaskCalls{0};
extern "C" mode_t umask(mode_t mask) noexcept {
  ++g_umaskCalls;
  return static_cast<mode_t>(syscall(SYS_umask, mask));
}

namespace tq::platform {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// The two ways a file is saved, by the same rules.
struct Saver {
  const char* name;
  std::function<bool(const std::string& path, const std::string& bytes)> save;
};

bool WriteThroughCallback(const std::string& temp, void* context) {
  WriteFileBytes(temp, *static_cast<const std::string*>(context));
  return true;
}

const Saver kSavers[] = {
    {"WriteFileAtomically",
     [](const std::string& path, const std::string& bytes) {
       return WriteFileAtomically(path, bytes.data(), bytes.size());
     }},
    {"ReplaceFileAtomically",
     [](const std::string& path, const std::string& bytes) {
       std::string copy = bytes;
       return ReplaceFileAtomically(path, WriteThroughCallback, &copy);
     }},
};

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

bool IsLink(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The umask as it is now; the test is single-threaded while it asks.
mode_t CurrentUmask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

TEST(AtomicSave, AReplacedFileKeepsItsPermissionBitsANewOneGetsTheUmasks) {
  for (const Saver& saver : kSavers) {
    TempDir dir;
    for (mode_t mode : {0640, 0604, 0600, 0755}) {
      std::string path = dir / "kept";
      WriteFileBytes(path, "old");
      ASSERT_EQ(chmod(path.c_str(), mode), 0);
      ASSERT_TRUE(saver.save(path, "new")) << saver.name;
      EXPECT_EQ(ReadFileBytes(path), "new") << saver.name;
      EXPECT_EQ(ModeOf(path), mode) << saver.name << " " << std::oct << mode;
    }
    ASSERT_TRUE(saver.save(dir / "fresh", "new")) << saver.name;
    EXPECT_EQ(ModeOf(dir / "fresh"), 0666 & ~CurrentUmask()) << saver.name;
  }
}

TEST(AtomicSave, ASymbolicLinkStaysAndItsTargetIsReplaced) {
  for (const Saver& saver : kSavers) {
    TempDir dir;
    std::filesystem::create_directories(dir / "dotfiles");
    std::filesystem::create_directories(dir / "config");
    WriteFileBytes(dir / "dotfiles/config.ini", "old");
    ASSERT_EQ(chmod((dir / "dotfiles/config.ini").c_str(), 0640), 0);
    struct Link {
      const char* path;    // below dir
      std::string target;  // as the link holds it
      const char* file;    // what the chain ends at, below dir
    } const links[] = {
        {"config/relative.ini", "../dotfiles/config.ini", "dotfiles/config.ini"},
        {"config/absolute.ini", dir / "dotfiles/config.ini", "dotfiles/config.ini"},
        {"config/chained.ini", "relative.ini", "dotfiles/config.ini"},
        {"config/dangling.ini", "../dotfiles/not-yet.ini", "dotfiles/not-yet.ini"},
    };
    for (const Link& link : links)
      std::filesystem::create_symlink(link.target, dir / link.path);
    for (const Link& link : links) {
      std::string bytes = std::string("saved through ") + link.path;
      ASSERT_TRUE(saver.save(dir / link.path, bytes)) << saver.name << " " << link.path;
      EXPECT_TRUE(IsLink(dir / link.path)) << saver.name << " " << link.path;
      EXPECT_EQ(std::filesystem::read_symlink(dir / link.path).string(), link.target) << link.path;
      EXPECT_EQ(ReadFileBytes(dir / link.file), bytes) << saver.name << " " << link.path;
    }
    EXPECT_EQ(ModeOf(dir / "dotfiles/config.ini"), 0640u) << saver.name;
    // Nothing was left beside the links or the targets.
    for (const char* folder : {"config", "dotfiles"})
      for (const auto& entry : std::filesystem::directory_iterator(dir / folder))
        EXPECT_NE(entry.path().filename().string().rfind(".tornquil-", 0), 0u) << entry.path();
  }
}

// Saves run on the worker thread while the window's thread may create files:
// a save must never change the umask, not even for a moment, or those files
// come out with the wrong permissions.
TEST(AtomicSave, SavesNeverTouchTheUmask) {
  TempDir dir;
  WriteFileBytes(dir / "old", "old");
  int before = g_umaskCalls;
  for (const Saver& saver : kSavers) {
    ASSERT_TRUE(saver.save(dir / "old", "new")) << saver.name;
    ASSERT_TRUE(saver.save(dir / (std::string("new-") + saver.name), "new")) << saver.name;
  }
  EXPECT_EQ(g_umaskCalls, before);
}

// Files written from their end only where the file system keeps holes; a
// file not there yet is judged by its folder.
TEST(KeepsHoles, KnownFileSystemsOnlyAndAMissingFileByItsFolder) {
  struct Case {
    const char* path;
    bool holes;
  } const cases[] = {
      {"/dev/shm", true},
      {"/dev/shm/no-such-file-here.bmp", true},
      {"/proc/self/stat", false},
      {"/sys/kernel", false},
  };
  for (const Case& c : cases) EXPECT_EQ(KeepsHoles(c.path), c.holes) << c.path;
}

}  // namespace
}  // namespace tq::platform
