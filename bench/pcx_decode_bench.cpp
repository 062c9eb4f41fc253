// Speed of the PCX decoder alone, from the file's bytes in memory to a
// finished picture, against memcpy of as many bytes as the picture holds.
//
//   pcx_decode_bench [--runs N] [FILE.pcx ...]
//   pcx_decode_bench --write FILE.pcx
//
// Without files it writes a 24-bit 4000 x 3000 RLE picture (gradients with
// noise, as a scanned photo gives) to the temp folder and removes it after.
// For each file it prints the medians of N runs (default 9), taken in turn:
// DecodePcx, LoadPcx, the rows of the file decoded into a 2 MB buffer used
// over and over (as a conversion written while decoding takes them), memcpy
// into fresh memory (allocated and freed each time, as the decoder's picture
// is), memcpy into memory already touched, and FreeImage's own PCX loader
// from the same bytes; speeds are MB (2^20 bytes) of picture
// per second of wall time. The processor time of the same runs is printed
// too: on a busy machine it is the steadier figure.
// --write only writes that picture, to keep or to profile with.
#include <FreeImage.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/pcx_reader.h"

namespace {

using Clock = std::chrono::steady_clock;

void PutU16(std::vector<std::uint8_t>& file, std::size_t at, unsigned value) {
  file[at] = static_cast<std::uint8_t>(value);
  file[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// One plane line, RLE as the usual writers do it: runs up to 63, bytes >= 0xC0 escaped.
void EncodeLine(const std::uint8_t* line, std::size_t length, std::vector<std::uint8_t>& out) {
  for (std::size_t i = 0; i < length;) {
    std::size_t run = 1;
    while (i + run < length && run < 63 && line[i + run] == line[i]) ++run;
    if (run > 1 || line[i] >= 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 | run));
    out.push_back(line[i]);
    i += run;
  }
}

std::vector<std::uint8_t> MakePhotoLikePcx(unsigned width, unsigned height) {
  std::vector<std::uint8_t> file(128, 0);
  file[0] = 0x0A;
  file[1] = 5;
  file[2] = 1;
  file[3] = 8;
  PutU16(file, 8, width - 1);
  PutU16(file, 10, height - 1);
  PutU16(file, 12, 300);
  PutU16(file, 14, 300);
  file[65] = 3;
  const unsigned bytesPerLine = width + (width & 1);
  PutU16(file, 66, bytesPerLine);
  PutU16(file, 68, 1);

  std::uint32_t state = 2024;
  auto noise = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 24) % 9) - 4;
  };
  std::vector<std::uint8_t> plane(bytesPerLine, 0);
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned c = 0; c < 3; ++c) {
      for (unsigned x = 0; x < width; ++x) {
        // Smooth shapes: a sky-like ramp, a soft ripple, a vignette.
        const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
        double value = 0;
        if (c == 0) value = 200 * v + 40 * std::sin(6 * u);
        if (c == 1) value = 120 + 90 * std::sin(3 * u + 2 * v);
        if (c == 2) value = 230 - 150 * ((u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5)) * 4;
        plane[x] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(value) + noise(), 0, 255));
      }
      EncodeLine(plane.data(), bytesPerLine, file);
    }
  }
  return file;
}

bool WriteBenchFile(const std::string& path) {
  const std::vector<std::uint8_t> file = MakePhotoLikePcx(4000, 3000);
  std::FILE* out = std::fopen(path.c_str(), "wb");
  const bool written = out && std::fwrite(file.data(), 1, file.size(), out) == file.size();
  if (out && std::fclose(out) != 0) return false;
  if (!written) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return written;
}

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Times {
  std::vector<double> wall, cpu;
};

template <typename F>
void Time(Times& times, F&& work) {
  const double cpu = ThreadCpuMs();
  const auto start = Clock::now();
  work();
  times.wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  times.cpu.push_back(ThreadCpuMs() - cpu);
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Keeps the compiler from dropping a copy whose result is never read.
volatile std::uint8_t g_sink;

bool Bench(const std::string& path, int runs) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  tq::engine::Picture picture = tq::engine::DecodePcx(file.data(), file.size());
  if (!picture) {
    std::fprintf(stderr, "DecodePcx refuses %s\n", path.c_str());
    return false;
  }
  const std::size_t bytes = static_cast<std::size_t>(FreeImage_GetPitch(picture.get())) * FreeImage_GetHeight(picture.get());
  std::printf("%s: %u x %u, %u bits, file %.1f MB, picture %.1f MB\n", path.c_str(), FreeImage_GetWidth(picture.get()),
              FreeImage_GetHeight(picture.get()), FreeImage_GetBPP(picture.get()), file.size() / 1048576.0,
              bytes / 1048576.0);

  // The source of the copies: the file's bytes over and over.
  std::unique_ptr<std::uint8_t[]> source(new std::uint8_t[bytes]);
  for (std::size_t at = 0; at < bytes; at += file.size())
    std::memcpy(source.get() + at, file.data(), std::min(file.size(), bytes - at));
  std::unique_ptr<std::uint8_t[]> warm(new std::uint8_t[bytes]);
  std::memset(warm.get(), 0, bytes);

  // Turn about, so a load that comes and goes on the machine hits all alike.
  // Rows into a small buffer used over and over, as a conversion that
  // writes the file while decoding takes them: no fresh memory, so the
  // decoder's own speed shows.
  const std::size_t pitch = bytes / FreeImage_GetHeight(picture.get());
  const std::size_t ringRows = std::max<std::size_t>(1, (std::size_t{2} << 20) / pitch);
  std::unique_ptr<std::uint8_t[]> ring(new std::uint8_t[ringRows * pitch]);
  std::memset(ring.get(), 0, ringRows * pitch);
  auto decodeRows = [&] {
    tq::engine::PcxFile opened = tq::engine::PcxFile::Open(path);
    opened.DecodeRows([&](unsigned y) { return ring.get() + y % ringRows * pitch; });
  };
  Times decode, narrower, loaded, rows, rowsNarrower, fresh, touched, library;
  for (int i = 0; i < runs; ++i) {
    Time(decode, [&] { tq::engine::DecodePcx(file.data(), file.size()); });
    tq::engine::UseWidestVectors(false);
    Time(narrower, [&] { tq::engine::DecodePcx(file.data(), file.size()); });
    tq::engine::UseWidestVectors(true);
    Time(loaded, [&] { tq::engine::LoadPcx(path); });
    Time(rows, decodeRows);
    tq::engine::UseWidestVectors(false);
    Time(rowsNarrower, decodeRows);
    tq::engine::UseWidestVectors(true);
    Time(fresh, [&] {
      std::unique_ptr<std::uint8_t[]> target(new std::uint8_t[bytes]);
      std::memcpy(target.get(), source.get(), bytes);
      g_sink = target[bytes / 2];
    });
    Time(touched, [&] {
      std::memcpy(warm.get(), source.get(), bytes);
      g_sink = warm[bytes / 2];
    });
    Time(library, [&] {
      FIMEMORY* memory = FreeImage_OpenMemory(const_cast<std::uint8_t*>(file.data()), static_cast<DWORD>(file.size()));
      FIBITMAP* dib = FreeImage_LoadFromMemory(FIF_PCX, memory, 0);
      if (dib) FreeImage_Unload(dib);
      FreeImage_CloseMemory(memory);
    });
  }
  picture.reset();
  const double mb = bytes / 1048576.0;
  const double freshMs = Median(fresh.wall);
  std::printf("  %-26s %9s %9s %9s %12s\n", ("median of " + std::to_string(runs)).c_str(), "wall ms", "MB/s",
              "cpu ms", "x memcpy");
  auto line = [&](const char* what, const Times& times) {
    const double ms = Median(times.wall);
    std::printf("  %-26s %9.2f %9.0f %9.2f %12.2f\n", what, ms, mb / ms * 1000, Median(times.cpu), ms / freshMs);
  };
  line("DecodePcx", decode);
  line("DecodePcx, no AVX-512", narrower);
  line("LoadPcx, the file", loaded);
  line("rows into 2 MB, the file", rows);
  line("  the same, no AVX-512", rowsNarrower);
  line("memcpy to fresh memory", fresh);
  line("memcpy to touched memory", touched);
  line("FreeImage's PCX loader", library);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef M_MMAP_THRESHOLD
  // A fixed threshold: every big block is fresh memory from the system, as
  // in a conversion, rather than a freed one the heap keeps after the first run.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
  std::vector<std::string> files;
  int runs = 9;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--write") return i + 1 < argc && WriteBenchFile(argv[i + 1]) ? 0 : 1;
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      files.push_back(arg);
    }
  }
  std::string made;
  if (files.empty()) {
    made = (std::filesystem::temp_directory_path() / "tq_pcx_decode_bench.pcx").string();
    if (!WriteBenchFile(made)) return 1;
    files.push_back(made);
  }
  bool ok = true;
  for (const std::string& file : files) ok = Bench(file, runs) && ok;
  if (!made.empty()) std::filesystem::remove(made);
  return ok ? 0 : 1;
}
