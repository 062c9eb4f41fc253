#include "platform/module_loader.h"

#include <dlfcn.h>

#include "platform/system.h"

namespace tq::platform {
namespace {

using Entry = const void* (*)();

std::string LastLoaderError() {
  const char* text = dlerror();
  return text ? text : "unknown error";
}

}  // namespace

const void* LoadModuleTable(const std::string& file, const char* entry, int version, std::string& error) {
  error.clear();
  dlerror();
  void* symbol = dlsym(RTLD_DEFAULT, entry);
  if (!symbol) {
    // A module beside the executable belongs to it; one found elsewhere is
    // only a fallback for installs that put modules on the library path.
    std::string beside = ExecutableFolder() + file;
    void* module = dlopen(FileExists(beside) ? beside.c_str() : file.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!module) {
      error = LastLoaderError();
      return nullptr;
    }
    symbol = dlsym(module, entry);
    if (!symbol) {
      error = LastLoaderError();
      return nullptr;
    }
  }
  const void* table = reinterpret_cast<Entry>(symbol)();
  if (!table) {
    error = file + ": " + entry + " gave no table";
    return nullptr;
  }
  // Every table starts with its version (a standard-layout struct's first member).
  int built = *static_cast<const int*>(table);
  if (built != version) {
    error = file + ": built for interface version " + std::to_string(built) + ", this program needs version " +
            std::to_string(version);
    return nullptr;
  }
  return table;
}

}  // namespace tq::platform
