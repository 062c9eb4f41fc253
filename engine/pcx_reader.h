#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/picture.h"

namespace tq::engine {

// Our own PCX decoder; the library's loader refuses or garbles too many real
// files and trusts the header with its allocations.
//
// Layouts (bits per pixel x planes) and the picture they give:
//   1 x 1            1-bit, black and white whatever the header palette holds
//   1 x 2, 1 x 3,    4-bit, colours from the 16-colour header palette
//   1 x 4, 2 x 1,    (an all-zero header palette means the standard EGA one)
//   4 x 1
//   8 x 1            8-bit, the 256-colour palette after the 0x0C marker at the
//                    end of the file, else grey
//   8 x 3            24-bit RGB
//   8 x 4            32-bit RGBA
// Rows are bottom-up as FreeImage keeps them; the header DPI becomes the
// resolution. RLE and uncompressed data, runs across line and plane ends and
// any bytes-per-line at least as large as a line needs are read.
//
// Returns an empty Picture for a file it refuses: not PCX, inconsistent or
// unsupported header, or pixel data cut short. The claimed size is checked
// against what the file's bytes can hold before anything is allocated.
Picture DecodePcx(const std::uint8_t* data, std::size_t size);

// Decodes a file, read in pieces straight into the picture; empty when the
// file cannot be read or is refused.
Picture LoadPcx(const std::string& path);

// A file opened for decoding in two steps, so that rows can be used while
// later ones are still being decoded: Open reads and checks the header and
// makes the picture with its colours and resolution; DecodeRows then fills
// the rows, top-down.
class PcxFile {
 public:
  // Where row y (from the top) is to be decoded: pitch bytes. Asked before
  // the row is decoded, so every row above it is finished; nullptr stops
  // decoding.
  using RowAt = std::function<std::uint8_t*(unsigned y)>;

  // Empty when the file cannot be read or its header is refused.
  static PcxFile Open(const std::string& path);
  PcxFile();
  PcxFile(PcxFile&&) noexcept;
  PcxFile& operator=(PcxFile&&) noexcept;
  ~PcxFile();
  explicit operator bool() const { return state_ != nullptr; }

  // The picture; its pixels are defined only where DecodeRows has put rows.
  FIBITMAP* Picture() const;
  // Decodes every row once, into the picture or where rowAt says; false when
  // the data is cut short, rowAt stops it or the file is not open. A picture
  // cut short must not be used.
  bool DecodeRows(const RowAt& rowAt = {});
  // Reads the next piece of the file ahead of DecodeRows, for another thread
  // with time to spare; false when there is none to read now. Only files
  // about as large as their picture are read ahead.
  bool ReadAhead();
  // Hands the picture over and closes the file.
  engine::Picture Take();

 private:
  struct State;
  std::unique_ptr<State> state_;
  bool decoded_ = false;
};

// Whether the decoder may use the widest vector instructions the processor
// has (it may unless told otherwise). Tests and the bench turn them off to
// check and time the code that other processors run.
void UseWidestVectors(bool use);

}  // namespace tq::engine
