#pragma once
#include <FreeImage.h>

#include <cstdlib>
#include <memory>

namespace tq::engine {

constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// Memory for pixels that is not cleared first, 64-byte aligned; from
// kHugePageBytes on it asks for huge pages, whose first touch costs a
// fraction of small pages'. Freed with std::free; nullptr when there is none.
void* AllocatePixelMemory(std::size_t bytes);

struct PictureUnloader {
  // Pixel memory the picture only points at (a decoder's own, never
  // cleared first): freed with it and then forgotten, so a picture put in
  // by reset() keeps none of it.
  mutable void* pixels = nullptr;
  void operator()(FIBITMAP* dib) const {
    if (dib) FreeImage_Unload(dib);
    std::free(pixels);
    pixels = nullptr;
  }
};

// The one owner of a FreeImage picture. A pipeline step takes a Picture and
// returns the one to continue with; an empty Picture means a step failed.
using Picture = std::unique_ptr<FIBITMAP, PictureUnloader>;

inline Picture Adopt(FIBITMAP* dib) { return Picture(dib); }

struct MemoryCloser {
  void operator()(FIMEMORY* m) const {
    if (m) FreeImage_CloseMemory(m);
  }
};
using MemoryStream = std::unique_ptr<FIMEMORY, MemoryCloser>;

}  // namespace tq::engine
