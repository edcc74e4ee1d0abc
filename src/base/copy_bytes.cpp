/*
 * Loops over read and write until a count is met, the input ends or a call fails, retrying EINTR
 * so that only real failures reach the caller.
 */
#include "base/copy_bytes.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <vector>

namespace {

constexpr std::size_t kCopyChunk = 1 << 20;

}  // namespace

std::size_t read_up_to(int from, char* data, std::size_t size, int& error) {
  std::size_t got = 0;
  while (got < size) {
    ssize_t n = ::read(from, data + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    // Bytes read before a failure still count: the caller gets them and the error together.
    if (n < 0) error = errno;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

int write_all(int to, const char* data, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    ssize_t put = ::write(to, data + done, size - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    // A write that returns 0 would loop forever, so it ends the copy.
    if (put == 0) return EIO;
    done += static_cast<std::size_t>(put);
  }
  return 0;
}

int copy_bytes(int from, int to) {
  std::vector<char> buffer(kCopyChunk);
  for (;;) {
    ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    if (int err = write_all(to, buffer.data(), static_cast<std::size_t>(got)); err != 0) return err;
  }
}
