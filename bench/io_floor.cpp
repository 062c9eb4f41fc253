// The least any converter must do: read the whole input and write a file as
// large as the BMP it makes. Nothing is decoded or encoded, and nothing is
// done twice: one read into a buffer of the file's size, one pass over fresh
// memory for the output, one write.
//
//   io_floor INPUT OUTPUT BYTES
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

bool Transfer(int fd, char* data, size_t size, bool reading) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = reading ? read(fd, data + done, size - done) : write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: io_floor INPUT OUTPUT BYTES\n");
    return 2;
  }
  int in = open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat info;
  if (in < 0 || fstat(in, &info) != 0 || info.st_size <= 0) return 1;
  const size_t inSize = static_cast<size_t>(info.st_size);
  std::unique_ptr<char[]> input(new char[inSize]);
  if (!Transfer(in, input.get(), inSize, true)) return 1;
  close(in);

  // The output holds the input's bytes over and over: every page of it is
  // written once, as a converter's pixels are.
  const size_t outSize = std::strtoull(argv[3], nullptr, 10);
  std::unique_ptr<char[]> output(new char[outSize]);
  for (size_t at = 0; at < outSize; at += inSize)
    std::memcpy(output.get() + at, input.get(), std::min(inSize, outSize - at));

  int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return 1;
  const bool ok = Transfer(out, output.get(), outSize, false);
  return close(out) == 0 && ok ? 0 : 1;
}
