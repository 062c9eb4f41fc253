#pragma once
#include <string>

namespace tq::platform {

// Modules (the drawing code, the desktop window) are shared objects the
// program loads only when it needs them. Each exports one C function, named
// `entry`, that returns its table of functions as `const void*`; every table begins with an
// int holding the interface version the module was built for.
//
// The entry is looked for in the process first (programs that link the
// module's code in, as the tests do), then in `file` beside the executable,
// then, when no such file is there, by name through the run-time search
// path. Returns the table, or nullptr with `error` holding the dynamic
// loader's text or the version mismatch.
const void* LoadModuleTable(const std::string& file, const char* entry, int version, std::string& error);

template <class Table>
const Table* LoadModule(const std::string& file, const char* entry, int version, std::string& error) {
  return static_cast<const Table*>(LoadModuleTable(file, entry, version, error));
}

}  // namespace tq::platform
