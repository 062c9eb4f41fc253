#pragma once
#include <cstdint>
#include <string>

namespace tq::platform {

// Encodes top-down RGB rows (3 bytes a pixel, `stride` bytes a row) as a
// baseline JPEG with libjpeg at `quality` (0..100) and writes it in place
// of `path` atomically. False when the picture is empty or the file cannot
// be written; an old file of that name then stays as it was.
bool SaveJpeg(const std::string& path, const std::uint8_t* rgb, int width, int height, int stride, int quality);

}  // namespace tq::platform
