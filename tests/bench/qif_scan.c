/* The floor under the import's read and parse: one read of the whole file into one buffer of
 * its size and one memchr pass over it for "^". Usage: qif_scan FILE.
 * Prints {"bytes":…,"carets":…,"ms":…}, ms being the read and the scan together. */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "bench_util.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  double start = now_ms();
  int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    fprintf(stderr, "%s: %s\n", argv[1], strerror(errno));
    return 1;
  }
  size_t size = (size_t)st.st_size;
  char *text = malloc(size + 1);
  size_t got = 0;
  while (got < size) {
    ssize_t n = read(fd, text + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += (size_t)n;
  }
  close(fd);
  size_t carets = 0;
  for (const char *p = text, *end = text + got; (p = memchr(p, '^', (size_t)(end - p))) != NULL; ++p) ++carets;
  double ms = now_ms() - start;
  printf("{\"bytes\":%zu,\"carets\":%zu,\"ms\":%.1f}\n", got, carets, ms);
  free(text);
  return 0;
}
