/*
 * Decides which paths are conversion inputs and records them in g_inputFiles. A path passes when
 * its lower-cased extension is in the list BuildAcceptedExtensions builds and it is not an empty
 * regular file.
 */
#include "engine/input_files.h"

#include <sys/stat.h>

#include "app/build_info.h"
#include "engine/conversion_context.h"
#include "engine/formats.h"
#include "platform/system.h"
#include "platform/text_util.h"

namespace tq::engine {
namespace {

InputFileAddedHook g_addedHook;

// The size query of the platform: 0 only for an existing empty file, so a
// path that does not exist, or names a folder, still passes this test.
bool SizeIsNotZero(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return true;
  return !(S_ISREG(st.st_mode) && st.st_size == 0);
}

}  // namespace

void BuildAcceptedExtensions() {
  std::string list;
  // The list follows the order of app::InputExtensions. A key that matches several catalogue
  // entries adds each of their extensions, and a key that matches none adds nothing.
  for (std::string_view e : app::InputExtensions)
    for (const InputFormat& f : InputFormatCatalogue())
      if (f.formatKey == e) {
        list += f.extension;
        list += ',';
      }
  if (!list.empty() && list.back() == ',') list.pop_back();
  g_acceptedInputExtensions = platform::Split(list, ',');
}

bool IsAcceptedExtension(std::string_view extension) {
  for (const std::string& e : g_acceptedInputExtensions)
    if (e == extension) return true;
  return false;
}

// Only the last path component is searched, so a dot in a folder name is ignored: "a.b/c" gives ""
// and "d/e.tar.gz" gives "gz".
std::string FileExtension(std::string_view path) {
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

std::string FolderPart(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string RelativeSubfolder(const std::string& file, const std::string& root) {
  if (file.empty() || root.empty()) return {};
  std::string folder = FolderPart(file);
  // Any occurrence of root inside the folder counts, and ReplaceAll removes every occurrence, not
  // only a leading one.
  if (folder.find(root) == std::string::npos) return {};
  return platform::ReplaceAll(folder, root, "");
}

bool IsInputCandidate(const std::string& path) {
  return SizeIsNotZero(path) && IsAcceptedExtension(platform::LowerAscii(FileExtension(path)));
}

int AddInputFile(const std::string& path) {
  if (!IsInputCandidate(path)) return 0;
  // The map is emptied first, so after a successful call it holds only this path.
  g_inputFiles.clear();
  g_inputFiles[path] = InputFileEntry{1, RelativeSubfolder(path, g_context.SourceRoot)};
  if (g_context.ConsoleMode == 0 && g_addedHook) g_addedHook(path);
  return 1;
}

void SetInputFileAddedHook(InputFileAddedHook hook) { g_addedHook = std::move(hook); }

}  // namespace tq::engine
