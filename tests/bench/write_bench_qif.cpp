// Writes a generated QIF file for the native benchmark's "qif" and "crash-import" modes.
// Usage: write_bench_qif PATH TRANSACTIONS [SEED].
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "qif_gen.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PATH TRANSACTIONS [SEED]\n", argv[0]);
    return 2;
  }
  QifGenOptions options;
  options.transactions = std::strtoull(argv[2], nullptr, 10);
  if (argc > 3) options.seed = std::strtoull(argv[3], nullptr, 10);
  std::ofstream out(argv[1], std::ios::binary);
  out << generate_qif(options);
  return out.good() ? 0 : 1;
}
