// The least a converter must do: read the whole input and write a file as
// large as the BMP it makes. Nothing is decoded or encoded, nothing is done
// twice and no memory is touched that need not be: the input is read in 64 KB
// pieces into one buffer used over and over (as tornquil reads it), and the
// output is that same buffer written again and again, many times per call.
// A converter that decodes while it writes holds no more than a few rows
// either, so fresh memory of the picture's size is no part of the floor.
//
//   io_floor [--whole | --overlap | --replace] INPUT OUTPUT BYTES
//
// --overlap reads on a second thread while the output is written (from a
// buffer of its own), as a converter that decodes on one thread and writes
// on another may: on two cores that hides the reading, so the bench takes
// the lower of the two as the floor.
//
// --whole reads the input into a buffer of the file's size instead, as a
// converter that loads its file first does; that costs the first touch of
// the input's pages, so a streaming converter can beat it: it is no floor,
// only a reference.
//
// --replace writes a new file beside OUTPUT and renames it over OUTPUT at
// the end, as a converter must that never leaves a half-written file in the
// old one's place: the old file then goes only after the new one is
// written, where truncating it first lets the writes reuse its memory. A
// reference beside the floor, which truncates.
//
// It uses the C library alone and is linked without the C++ one, whose
// start-up (locales, streams, processor checks) no conversion needs.
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Reads or writes up to `size` bytes; how many, or -1 on an error.
ssize_t Transfer(int fd, char* data, size_t size, bool reading) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = reading ? read(fd, data + done, size - done) : write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

struct Reading {
  int fd;
  char* buffer;
  size_t piece;  // the buffer's size: 64 KB, or the whole file
  size_t total = 0;
  bool failed = false;
};

// Reads the whole file, a buffer at a time.
void* ReadAll(void* context) {
  auto* r = static_cast<Reading*>(context);
  for (;;) {
    const ssize_t n = Transfer(r->fd, r->buffer, r->piece, true);
    if (n < 0) r->failed = true;
    if (n <= 0) break;
    r->total += static_cast<size_t>(n);
    if (static_cast<size_t>(n) < r->piece) break;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const bool whole = argc == 5 && std::strcmp(argv[1], "--whole") == 0;
  const bool overlap = argc == 5 && std::strcmp(argv[1], "--overlap") == 0;
  const bool replace = argc == 5 && std::strcmp(argv[1], "--replace") == 0;
  if (argc != 4 && !whole && !overlap && !replace) {
    std::fprintf(stderr, "usage: io_floor [--whole | --overlap | --replace] INPUT OUTPUT BYTES\n");
    return 2;
  }
  char** args = argv + (argc == 5 ? 2 : 1);
  int in = open(args[0], O_RDONLY | O_CLOEXEC);
  struct stat info;
  if (in < 0 || fstat(in, &info) != 0 || info.st_size <= 0) return 1;
  const size_t inSize = whole ? static_cast<size_t>(info.st_size) : size_t{64} * 1024;
  char* const input = static_cast<char*>(std::malloc(inSize));
  if (!input) return 1;
  Reading reading{in, input, inSize};
  pthread_t reader;
  // The output holds input bytes over and over, from the one buffer; while
  // the input is still being read into it, a buffer of the writer's own.
  char* output = input;
  size_t pattern = inSize;
  if (overlap) {
    output = static_cast<char*>(std::calloc(1, inSize));
    if (!output || pthread_create(&reader, nullptr, ReadAll, &reading) != 0) return 1;
  } else {
    ReadAll(&reading);
    pattern = std::min(inSize, reading.total);
  }

  const size_t outSize = std::strtoull(args[2], nullptr, 10);
  char written[4096];
  if (std::snprintf(written, sizeof written, "%s%s", args[1], replace ? ".new" : "") >= static_cast<int>(sizeof written))
    return 1;
  int out = open(written, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return 1;
  constexpr int kPieces = 64;
  iovec pieces[kPieces];
  bool ok = true;
  for (size_t done = 0; ok && done < outSize;) {
    int count = 0;
    size_t asked = 0;
    for (; count < kPieces && done + asked < outSize; ++count) {
      pieces[count] = iovec{output, std::min(pattern, outSize - done - asked)};
      asked += pieces[count].iov_len;
    }
    const ssize_t n = writev(out, pieces, count);
    if (n < 0 && errno == EINTR) continue;
    // A file system writes all of it or fails: a short write is a failure here.
    ok = n == static_cast<ssize_t>(asked);
    done += asked;
  }
  if (overlap) pthread_join(reader, nullptr);
  close(in);
  ok = ok && !reading.failed && reading.total == static_cast<size_t>(info.st_size);
  ok = close(out) == 0 && ok;
  if (replace) ok = ok && std::rename(written, args[1]) == 0;
  return ok ? 0 : 1;
}
