#include "engine/bmp_writer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/conversion_context.h"
#include "platform/system.h"
#include "settings/app_settings.h"

namespace tq::engine {
namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
// Rows are gathered into pieces of about this size for each write.
constexpr std::size_t kPieceBytes = 1 << 20;

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// One row in RLE8: runs of two or more equal bytes as (count, value);
// stretches of differing bytes as absolute mode (0, count, bytes, pad to
// even) when at least three long, else as runs of one.
void EncodeRow(const BYTE* row, unsigned width, std::vector<std::uint8_t>& out) {
  unsigned x = 0;
  while (x < width) {
    unsigned run = 1;
    while (x + run < width && run < 255 && row[x + run] == row[x]) ++run;
    if (run >= 2) {
      out.push_back(static_cast<std::uint8_t>(run));
      out.push_back(row[x]);
      x += run;
      continue;
    }
    // Gather a literal stretch up to the next run of two.
    unsigned lit = 1;
    while (x + lit < width && lit < 255 && !(x + lit + 1 < width && row[x + lit] == row[x + lit + 1])) ++lit;
    if (lit >= 3) {
      out.push_back(0);
      out.push_back(static_cast<std::uint8_t>(lit));
      out.insert(out.end(), row + x, row + x + lit);
      if (lit & 1) out.push_back(0);  // absolute runs end on a word boundary
    } else {
      for (unsigned i = 0; i < lit; ++i) {
        out.push_back(1);
        out.push_back(row[x + i]);
      }
    }
    x += lit;
  }
}

// Rows of an uncompressed 8-bit BMP: as wide as the picture, padded with
// zero bytes to a multiple of 4.
std::size_t Stride(unsigned width) { return (static_cast<std::size_t>(width) + 3) & ~std::size_t{3}; }

// File header, info header and colour table of an 8-bit BMP whose pixel data
// is `pixelBytes` long.
std::vector<std::uint8_t> IndexedHead(FIBITMAP* picture, int colours, bool rle, std::size_t pixelBytes) {
  const std::uint32_t offset = kFileHeaderSize + kInfoHeaderSize + 4u * static_cast<std::uint32_t>(colours);
  const BITMAPINFOHEADER* info = FreeImage_GetInfoHeader(picture);
  std::vector<std::uint8_t> out;
  out.reserve(offset);
  out.push_back('B');
  out.push_back('M');
  Put32(out, offset + static_cast<std::uint32_t>(pixelBytes));
  Put16(out, 0);
  Put16(out, 0);
  Put32(out, offset);
  Put32(out, kInfoHeaderSize);
  Put32(out, FreeImage_GetWidth(picture));
  Put32(out, FreeImage_GetHeight(picture));
  Put16(out, 1);
  Put16(out, 8);
  Put32(out, rle ? kBiRle8 : kBiRgb);
  Put32(out, static_cast<std::uint32_t>(pixelBytes));
  Put32(out, static_cast<std::uint32_t>(info->biXPelsPerMeter));
  Put32(out, static_cast<std::uint32_t>(info->biYPelsPerMeter));
  Put32(out, static_cast<std::uint32_t>(colours));
  Put32(out, static_cast<std::uint32_t>(colours));
  const RGBQUAD* palette = FreeImage_GetPalette(picture);
  for (int i = 0; i < colours; ++i) {
    out.push_back(palette[i].rgbBlue);
    out.push_back(palette[i].rgbGreen);
    out.push_back(palette[i].rgbRed);
    out.push_back(0);
  }
  return out;
}

// Copies rows [first, first + count) of an 8-bit picture, bottom-up, into
// `out` as BMP rows, padding included.
void PutRows(FIBITMAP* picture, unsigned first, unsigned count, std::uint8_t* out) {
  const unsigned width = FreeImage_GetWidth(picture);
  const std::size_t stride = Stride(width);
  for (unsigned y = first; y < first + count; ++y, out += stride) {
    std::memcpy(out, FreeImage_GetScanLine(picture, static_cast<int>(y)), width);
    std::memset(out + width, 0, stride - width);
  }
}

struct IndexedSave {
  FIBITMAP* picture;
  int colours;
  bool rle;
};

// Writes the file in large pieces: the head, then the RLE data as encoded,
// or the rows gathered a megabyte or so at a time, never a second copy of
// the whole picture.
bool WriteIndexed(const std::string& path, void* context) {
  const auto* save = static_cast<const IndexedSave*>(context);
  FIBITMAP* picture = save->picture;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return false;
  auto put = [&](const std::uint8_t* data, std::size_t size) {
    return std::fwrite(data, 1, size, file.get()) == size;
  };
  bool ok = true;
  if (save->rle) {
    const std::vector<std::uint8_t> pixels = EncodeRle8(picture);
    const std::vector<std::uint8_t> head = IndexedHead(picture, save->colours, true, pixels.size());
    ok = put(head.data(), head.size()) && put(pixels.data(), pixels.size());
  } else {
    const unsigned height = FreeImage_GetHeight(picture);
    const std::size_t stride = Stride(FreeImage_GetWidth(picture));
    const std::vector<std::uint8_t> head = IndexedHead(picture, save->colours, false, stride * height);
    ok = put(head.data(), head.size());
    const unsigned rowsPerPiece = static_cast<unsigned>(std::max<std::size_t>(1, kPieceBytes / stride));
    std::vector<std::uint8_t> piece(stride * std::min(rowsPerPiece, height));
    for (unsigned y = 0; ok && y < height; y += rowsPerPiece) {
      const unsigned rows = std::min(rowsPerPiece, height - y);
      PutRows(picture, y, rows, piece.data());
      ok = put(piece.data(), stride * rows);
    }
  }
  return std::fclose(file.release()) == 0 && ok;
}

// Pictures are replaced atomically but not flushed: a killed run keeps the
// old file, and flushing every picture would double the time of a save.
bool SaveIndexed(FIBITMAP* picture, int colours, bool rle, const std::string& path) {
  IndexedSave save{picture, colours, rle};
  return platform::ReplaceFileAtomically(path, WriteIndexed, &save);
}

struct LibrarySave {
  FIBITMAP* picture;
  int fif, flags;
};

// FreeImage's own RLE8 writer is not used (see SavePicture).
bool SavesRle8(FIBITMAP* picture, int fif, int flags) {
  return fif == FIF_BMP && (flags & BMP_SAVE_RLE) && FreeImage_GetBPP(picture) == 8 && FreeImage_GetPalette(picture);
}

// Below this, a picture is decoded whole and then saved: a second thread
// would cost more than it saves.
constexpr std::size_t kStreamFrom = std::size_t{1} << 20;
// Rows go to the file in pieces of about this size as they are decoded:
// fewer, larger writes cost the writing thread less than smaller pieces
// gain in overlap.
constexpr std::size_t kStreamPiece = std::size_t{1} << 20;

// What FreeImage's BMP writer puts before the pixel data, caught by an I/O
// handler that keeps every write but one: the pixel data, which for the
// plain layouts it writes last, in one piece, straight from the picture's
// memory, and which is not read here.
struct HeadCatcher {
  FIBITMAP* picture;
  std::vector<std::uint8_t> head;
  bool pixelsSeen = false;
  bool unexpected = false;
};

unsigned DLL_CALLCONV CatchWrite(void* buffer, unsigned size, unsigned count, fi_handle handle) {
  auto* c = static_cast<HeadCatcher*>(handle);
  const std::size_t bytes = static_cast<std::size_t>(size) * count;
  const auto at = reinterpret_cast<std::uintptr_t>(buffer);
  const auto bits = reinterpret_cast<std::uintptr_t>(FreeImage_GetBits(c->picture));
  const std::size_t all = static_cast<std::size_t>(FreeImage_GetPitch(c->picture)) * FreeImage_GetHeight(c->picture);
  if (c->pixelsSeen || (at < bits + all && at + bytes > bits && !(at == bits && bytes == all))) {
    c->unexpected = true;  // something after the pixels, or pixels in parts
  } else if (at == bits) {
    c->pixelsSeen = true;
  } else {
    const auto* from = static_cast<const std::uint8_t*>(buffer);
    c->head.insert(c->head.end(), from, from + bytes);
  }
  return count;
}
unsigned DLL_CALLCONV CatchNoRead(void*, unsigned, unsigned, fi_handle) { return 0; }
int DLL_CALLCONV CatchNoSeek(fi_handle, long, int) { return -1; }
long DLL_CALLCONV CatchTell(fi_handle handle) { return static_cast<long>(static_cast<HeadCatcher*>(handle)->head.size()); }

std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<std::uint32_t>(p[3]) << 24;
}

// The head of the BMP FreeImage writes for `picture`, empty when its file is
// not the head followed by the picture's memory as it is.
std::vector<std::uint8_t> PlainBmpHead(FIBITMAP* picture, int flags) {
  HeadCatcher catcher{picture, {}};
  FreeImageIO io{CatchNoRead, CatchWrite, CatchNoSeek, CatchTell};
  if (!FreeImage_SaveToHandle(FIF_BMP, picture, &io, &catcher, flags) || !catcher.pixelsSeen || catcher.unexpected)
    return {};
  const std::size_t all = static_cast<std::size_t>(FreeImage_GetPitch(picture)) * FreeImage_GetHeight(picture);
  const std::vector<std::uint8_t>& head = catcher.head;
  // The header must agree: pixel data right after the head, and nothing after it.
  if (head.size() < kFileHeaderSize || Le32(head.data() + 10) != head.size() || Le32(head.data() + 2) != head.size() + all)
    return {};
  return head;
}

bool WriteAllAt(int fd, const std::uint8_t* data, std::size_t size, off_t at) {
  while (size > 0) {
    const ssize_t n = pwrite(fd, data, size, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
    at += n;
  }
  return true;
}

// PCX rows come top-down and a BMP keeps them bottom-up, so the file is
// written from its end: rows are decoded into pieces of a small ring, each
// piece's rows in file order, and a second thread writes each piece to its
// place in the file as soon as it is full while the next ones are decoded.
// The whole picture never needs to be in memory, so the rows are still in
// the cache when they are written.
class PieceRing {
 public:
  PieceRing(unsigned height, std::size_t pitch)
      : height_(height),
        pitch_(pitch),
        rowsPerPiece_(static_cast<unsigned>(std::max<std::size_t>(1, kStreamPiece / pitch))),
        pieces_(static_cast<unsigned>(std::max<std::size_t>(2, kRingBytes / (rowsPerPiece_ * pitch)))),
        bytes_(std::max(kRingBytes, pieces_ * rowsPerPiece_ * pitch)),
        memory_(static_cast<std::uint8_t*>(AllocatePixelMemory(bytes_)), &std::free) {}
  explicit operator bool() const { return memory_ != nullptr; }
  unsigned Pieces() const { return (height_ + rowsPerPiece_ - 1) / rowsPerPiece_; }

  // The decoding side: where row y goes; nullptr when the writer has given up.
  std::uint8_t* RowAt(unsigned y) {
    const unsigned piece = y / rowsPerPiece_, slot = y % rowsPerPiece_;
    if (slot == 0) {
      std::unique_lock<std::mutex> lock(mutex_);
      filled_ = piece;
      changed_.notify_all();
      // Its place in the ring must have been written out first.
      changed_.wait(lock, [&] { return stopped_ || piece < written_ + pieces_; });
      if (stopped_) return nullptr;
    }
    return Piece(piece) + (Rows(piece) - 1 - slot) * pitch_;
  }
  // Every row decoded (true), or decoding failed.
  void Finish(bool decoded) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (decoded) filled_ = Pieces();
    stopped_ = stopped_ || !decoded;
    changed_.notify_all();
  }

  // The writing side: takes each piece in turn as it fills and writes it;
  // false when a write fails or decoding stops. The writer's thread runs it
  // all along; the decoding thread runs it too once every row is decoded,
  // writing what the writer has not taken yet rather than waiting for it.
  // Rows then no longer need places in the ring, so pieces may be written
  // out of turn. With nothing to write, the writer gets the ring's memory
  // ready, then sets aside the pieces' places, then runs `readAhead` until
  // it has nothing to do either.
  bool WritePieces(int fd, off_t pixelsAt, const std::function<bool()>& readAhead = {}) {
    bool nothingAhead = false;
    for (;;) {
      unsigned piece = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stopped_ && taken_ < Pieces() && filled_ <= taken_) {
          if (faulted_ < bytes_) {
            // The decoding thread faults in the ring's first huge page as it
            // decodes the first rows; the rest is faulted in here, a huge
            // page at a time, so later pieces do not wait for the kernel to
            // clear their memory (a quarter of a millisecond a huge page).
            // Only the page tables change, never the bytes; an older kernel
            // refuses, and the pages come as they are touched.
            const std::size_t from = faulted_;
            faulted_ = std::min(bytes_, from + kHugePageBytes);
            lock.unlock();
            madvise(memory_.get() + from, faulted_ - from, MADV_POPULATE_WRITE);
            lock.lock();
            continue;
          }
          if (!reserving_ || reserved_ == Pieces()) {
            if (readAhead && !nothingAhead) {
              // A piece may have filled meanwhile: looked at again before waiting.
              lock.unlock();
              nothingAhead = !readAhead();
              lock.lock();
              continue;
            }
            changed_.wait(lock);
            nothingAhead = false;
            continue;
          }
          // While it waits for rows, the writer has the file system set
          // aside the pieces' places in the order they are written:
          // allocating a file's memory is most of what writing to a memory
          // file system costs, and a write into space set aside is a copy.
          const unsigned next = std::max(reserved_, taken_);
          reserved_ = next + 1;
          lock.unlock();
          const bool reserved = Reserve(fd, pixelsAt, next);
          lock.lock();
          reserving_ = reserving_ && reserved;
        }
        if (stopped_) return false;
        if (taken_ == Pieces()) return true;
        piece = taken_++;
      }
      const bool wrote = WriteAllAt(fd, Piece(piece), Rows(piece) * pitch_, PieceAt(pixelsAt, piece));
      std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = stopped_ || !wrote;
      ++written_;
      changed_.notify_all();
    }
  }

 private:
  // Two huge pages, four pieces; a bigger ring only for very wide rows.
  static constexpr std::size_t kRingBytes = std::size_t{4} << 20;

  unsigned Rows(unsigned piece) const { return std::min(rowsPerPiece_, height_ - piece * rowsPerPiece_); }
  // Where a piece goes: its rows, from the top piece * rowsPerPiece on, are bottom-up in the file.
  off_t PieceAt(off_t pixelsAt, unsigned piece) const {
    const std::size_t below = height_ - piece * rowsPerPiece_ - Rows(piece);
    return pixelsAt + static_cast<off_t>(below * pitch_);
  }
  // Sets aside a piece's place in the file; false when the file system
  // cannot, which the writes will find out for themselves if it matters.
  bool Reserve(int fd, off_t pixelsAt, unsigned piece) const {
    return fallocate(fd, FALLOC_FL_KEEP_SIZE, PieceAt(pixelsAt, piece), static_cast<off_t>(Rows(piece) * pitch_)) == 0;
  }
  std::uint8_t* Piece(unsigned piece) { return memory_.get() + (piece % pieces_) * rowsPerPiece_ * pitch_; }

  const unsigned height_;
  const std::size_t pitch_;
  const unsigned rowsPerPiece_, pieces_;
  const std::size_t bytes_;
  std::unique_ptr<std::uint8_t, decltype(&std::free)> memory_;
  std::mutex mutex_;
  std::condition_variable changed_;
  unsigned filled_ = 0;    // pieces wholly decoded
  unsigned taken_ = 0;     // pieces taken to be written
  unsigned written_ = 0;   // pieces written out
  std::size_t faulted_ = kHugePageBytes;  // the ring's memory faulted in by the writer, up to here
  unsigned reserved_ = 0;  // pieces whose places in the file were set aside
  bool reserving_ = true;  // false once the file system could not
  bool stopped_ = false;
};

struct StreamedSave {
  PcxFile& pcx;
  const std::vector<std::uint8_t>& head;
};

bool WriteWhileDecoding(const std::string& temp, void* context) {
  auto* save = static_cast<StreamedSave*>(context);
  FIBITMAP* picture = save->pcx.Picture();
  PieceRing ring(FreeImage_GetHeight(picture), FreeImage_GetPitch(picture));
  if (!ring) return false;
  const int fd = open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return false;
  bool written = false;
  bool decoded = false;
  if (WriteAllAt(fd, save->head.data(), save->head.size(), 0)) {
    const auto pixelsAt = static_cast<off_t>(save->head.size());
    std::thread writer([&] { written = ring.WritePieces(fd, pixelsAt, [&] { return save->pcx.ReadAhead(); }); });
    decoded = save->pcx.DecodeRows([&](unsigned y) { return ring.RowAt(y); });
    ring.Finish(decoded);
    const bool rest = decoded && ring.WritePieces(fd, pixelsAt);
    writer.join();
    written = written && rest;
  }
  return close(fd) == 0 && decoded && written;
}

}  // namespace

int HighestPaletteIndex(FIBITMAP* picture) {
  unsigned width = FreeImage_GetWidth(picture), height = FreeImage_GetHeight(picture);
  BYTE highest = 0;
  for (unsigned y = 0; y < height; ++y) {
    const BYTE* row = FreeImage_GetScanLine(picture, static_cast<int>(y));
    highest = std::max(highest, *std::max_element(row, row + width));
  }
  return highest + 1;
}

std::vector<std::uint8_t> EncodeRle8(FIBITMAP* picture) {
  unsigned width = FreeImage_GetWidth(picture), height = FreeImage_GetHeight(picture);
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<size_t>(width + 4) * height / 2 + 2);
  for (unsigned y = 0; y < height; ++y) {
    EncodeRow(FreeImage_GetScanLine(picture, static_cast<int>(y)), width, out);
    out.push_back(0);
    out.push_back(y + 1 < height ? 0 : 1);  // end of line, or end of bitmap
  }
  return out;
}

std::vector<std::uint8_t> BuildIndexedBmp(FIBITMAP* picture, int colours, bool rle) {
  const unsigned height = FreeImage_GetHeight(picture);
  std::vector<std::uint8_t> pixels;
  if (rle) {
    pixels = EncodeRle8(picture);
  } else {
    pixels.resize(Stride(FreeImage_GetWidth(picture)) * height);
    PutRows(picture, 0, height, pixels.data());
  }
  std::vector<std::uint8_t> out = IndexedHead(picture, colours, rle, pixels.size());
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

bool SavesExactPalette() {
  return g_context.OutputExtension == "bmp" && g_context.OutputBitDepth == 8 && RunSettings().BMPColorTable == 1;
}

bool SavesPlainBmp(FIBITMAP* picture) {
  return g_context.OutputFormatId == FIF_BMP && !SavesExactPalette() &&
         !SavesRle8(picture, g_context.OutputFormatId, g_context.OutputSaveFlags);
}

std::int8_t SaveWhileDecoding(PcxFile& pcx, const std::string& path) {
  FIBITMAP* picture = pcx.Picture();
  if (!picture) return 0;
  const std::size_t bytes = static_cast<std::size_t>(FreeImage_GetPitch(picture)) * FreeImage_GetHeight(picture);
  // Written from its end, the file must not make the file system fill the
  // gap with zeros first.
  const bool streams = bytes >= kStreamFrom && platform::KeepsHoles(path);
  const std::vector<std::uint8_t> head = streams ? PlainBmpHead(picture, g_context.OutputSaveFlags) : std::vector<std::uint8_t>();
  if (head.empty()) {
    if (!pcx.DecodeRows()) return 0;
    const Picture whole = pcx.Take();
    return SavePicture(whole.get(), path);
  }
  StreamedSave save{pcx, head};
  return platform::ReplaceFileAtomically(path, WriteWhileDecoding, &save) ? 1 : 0;
}

std::int8_t SaveExactPaletteBmp(FIBITMAP* picture, const std::string& path) {
  if (!picture || FreeImage_GetBPP(picture) != 8 || !FreeImage_GetPalette(picture)) return 0;
  bool rle = RunSettings().BMPCompression == 1;
  return SaveIndexed(picture, HighestPaletteIndex(picture), rle, path) ? 1 : 0;
}

std::int8_t SavePicture(FIBITMAP* picture, const std::string& path) {
  if (!picture) return 0;
  const int fif = g_context.OutputFormatId;
  const int flags = g_context.OutputSaveFlags;
  // FreeImage's RLE8 writer gets the header sizes wrong and leaves padding
  // bytes undefined, so those files are encoded here.
  if (SavesRle8(picture, fif, flags)) {
    int colours = static_cast<int>(FreeImage_GetColorsUsed(picture));
    return SaveIndexed(picture, colours > 0 ? colours : 256, true, path) ? 1 : 0;
  }
  LibrarySave save{picture, fif, flags};
  auto write = [](const std::string& temp, void* context) {
    auto* s = static_cast<LibrarySave*>(context);
    return FreeImage_Save(static_cast<FREE_IMAGE_FORMAT>(s->fif), s->picture, temp.c_str(), s->flags) == TRUE;
  };
  return platform::ReplaceFileAtomically(path, write, &save) ? 1 : 0;
}

}  // namespace tq::engine
