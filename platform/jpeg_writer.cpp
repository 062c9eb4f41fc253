/*
 * Encodes 8-bit RGB rows to JPEG in memory with libjpeg and writes the bytes with
 * WriteFileAtomically. A libjpeg error jumps back into Encode, which then returns false; either
 * way Encoder's destructor releases the compressor and the memory buffer. SaveJpeg rejects null
 * data, sizes that are zero, negative or over libjpeg's limit, and a stride shorter than three
 * bytes per pixel, all before encoding.
 */
#include "platform/jpeg_writer.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "platform/system.h"

namespace tq::platform {
namespace {

// libjpeg reports errors through a callback that must not return.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf escape;
};

// The cast holds because base is the first member of ErrorManager and info->err points at it.
void OnError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1); }
// Warnings and trace messages are dropped.
void Quiet(j_common_ptr, int) {}

// Everything the encoder holds lives here, so that the jump back from an
// error leaves nothing behind.
struct Encoder {
  jpeg_compress_struct info{};
  ErrorManager errors{};
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  ~Encoder() {
    jpeg_destroy_compress(&info);
    std::free(bytes);
  }
};

bool Encode(Encoder& e, const std::uint8_t* rgb, int width, int height, int stride, int quality) {
  e.info.err = jpeg_std_error(&e.errors.base);
  e.errors.base.error_exit = OnError;
  e.errors.base.emit_message = Quiet;
  // Any libjpeg error after this point comes back here with 1, and Encode returns false.
  if (setjmp(e.errors.escape)) return false;
  jpeg_create_compress(&e.info);
  // libjpeg allocates the output buffer itself and updates bytes and size as it writes; Encoder
  // frees the buffer.
  jpeg_mem_dest(&e.info, &e.bytes, &e.size);
  e.info.image_width = static_cast<JDIMENSION>(width);
  e.info.image_height = static_cast<JDIMENSION>(height);
  e.info.input_components = 3;
  e.info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&e.info);
  jpeg_set_quality(&e.info, quality, TRUE);
  jpeg_start_compress(&e.info, TRUE);
  while (e.info.next_scanline < e.info.image_height) {
    // Row n starts n times stride bytes in: with stride 3000, row 2 starts at byte 6000. The
    // const_cast is there because libjpeg takes non-const rows.
    JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<std::size_t>(e.info.next_scanline) * stride);
    jpeg_write_scanlines(&e.info, &row, 1);
  }
  jpeg_finish_compress(&e.info);
  return true;
}

}  // namespace

bool SaveJpeg(const std::string& path, const std::uint8_t* rgb, int width, int height, int stride, int quality) {
  // For a width of 100 the stride must be at least 300 bytes.
  if (!rgb || width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION ||
      stride < width * 3)
    return false;
  Encoder encoder;
  if (!Encode(encoder, rgb, width, height, stride, quality)) return false;
  // encoder.bytes is still owned by encoder and is freed after the write returns.
  return WriteFileAtomically(path, encoder.bytes, encoder.size);
}

}  // namespace tq::platform
