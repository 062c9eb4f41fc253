// The least a converter must do: read the whole input and write a file as
// large as the BMP it makes. Nothing is decoded or encoded, nothing is done
// twice and no memory is touched that need not be: the input is read in 64 KB
// pieces into one buffer used over and over (as tornquil reads it), and the
// output is that same buffer written again and again, many times per call.
// A converter that decodes while it writes holds no more than a few rows
// either, so fresh memory of the picture's size is no part of the floor.
//
//   io_floor [--whole] INPUT OUTPUT BYTES
//
// --whole reads the input into a buffer of the file's size instead, as a
// converter that loads its file first does; that costs the first touch of
// the input's pages, so a streaming converter can beat it: it is no floor,
// only a reference.
//
// It uses the C library alone and is linked without the C++ one, whose
// start-up (locales, streams, processor checks) no conversion needs.
#include <fcntl.h>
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

}  // namespace

int main(int argc, char** argv) {
  const bool whole = argc == 5 && std::strcmp(argv[1], "--whole") == 0;
  if (argc != 4 && !whole) {
    std::fprintf(stderr, "usage: io_floor [--whole] INPUT OUTPUT BYTES\n");
    return 2;
  }
  const bool stream = !whole;
  char** args = argv + (whole ? 2 : 1);
  int in = open(args[0], O_RDONLY | O_CLOEXEC);
  struct stat info;
  if (in < 0 || fstat(in, &info) != 0 || info.st_size <= 0) return 1;
  const size_t inSize = stream ? size_t{64} * 1024 : static_cast<size_t>(info.st_size);
  char* const input = static_cast<char*>(std::malloc(inSize));
  if (!input) return 1;
  size_t total = 0;
  for (;;) {
    const ssize_t n = Transfer(in, input, inSize, true);
    if (n < 0) return 1;
    total += static_cast<size_t>(n);
    if (!stream || n == 0) break;
  }
  close(in);
  if (total != static_cast<size_t>(info.st_size)) return 1;

  // The output holds input bytes over and over, from the one buffer.
  const size_t outSize = std::strtoull(args[2], nullptr, 10);
  const size_t pattern = std::min(inSize, total);
  int out = open(args[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return 1;
  constexpr int kPieces = 64;
  iovec pieces[kPieces];
  bool ok = true;
  for (size_t done = 0; ok && done < outSize;) {
    int count = 0;
    size_t asked = 0;
    for (; count < kPieces && done + asked < outSize; ++count) {
      pieces[count] = iovec{input, std::min(pattern, outSize - done - asked)};
      asked += pieces[count].iov_len;
    }
    const ssize_t n = writev(out, pieces, count);
    if (n < 0 && errno == EINTR) continue;
    // A file system writes all of it or fails: a short write is a failure here.
    ok = n == static_cast<ssize_t>(asked);
    done += asked;
  }
  return close(out) == 0 && ok ? 0 : 1;
}
