#pragma once
#include <FreeImage.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/picture.h"

namespace tq::test {

// A plain PCX decoder to hold the program's fast one to: byte at a time, the
// whole pixel stream first, then pixel by pixel into the picture. Same
// layouts, refusals, colours, resolution and picture bytes (padding pixels
// of a line's last byte included), no care for speed or memory.
engine::Picture ReferenceDecodePcx(const std::vector<std::uint8_t>& file);

// Empty when both pictures have the same size, depth, colour masks, palette,
// resolution and every byte of every scan line; else what differs first.
std::string PictureDifference(FIBITMAP* got, FIBITMAP* want);

}  // namespace tq::test
