#include "base/copy_bytes.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <vector>

namespace {

constexpr std::size_t kCopyChunk = 1 << 20;

}  // namespace

int copy_bytes(int from, int to) {
  std::vector<char> buffer(kCopyChunk);
  for (;;) {
    ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = ::write(to, buffer.data() + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return errno;
      done += put;
    }
  }
}
