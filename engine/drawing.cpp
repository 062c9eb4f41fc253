#include "engine/drawing.h"

#include <cstdio>
#include <mutex>

#include "platform/module_loader.h"
#include "platform/system.h"

namespace tq::engine {

const DrawingApi* Drawing() {
  static std::once_flag once;
  static const DrawingApi* api = nullptr;
  std::call_once(once, [] {
    std::string error;
    api = platform::LoadModule<DrawingApi>("libtornquil-draw.so", "tq_drawing_api", kDrawingApiVersion, error);
    // Without the module a frame or watermark cannot be drawn; the files
    // that ask for one fail, and this says why.
    if (!api) std::fprintf(stderr, "%s: %s\n", platform::ExecutableName().c_str(), error.c_str());
  });
  return api;
}

}  // namespace tq::engine
