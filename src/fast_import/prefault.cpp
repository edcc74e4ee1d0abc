/*
 * Splits the page-aligned part of the range into slices and starts one thread per slice, each
 * asking the kernel to populate its slice for writing. The jthreads join when the pool goes out of
 * scope, so the call returns only when every slice is done; without MADV_POPULATE_WRITE it does
 * nothing.
 */
#include "fast_import/prefault.h"

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

void prefault_pages(void* data, std::size_t bytes, unsigned threads) {
#ifdef MADV_POPULATE_WRITE
  auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  // begin rounds up and end rounds down, so only whole pages inside the buffer are touched: with
  // 4096-byte pages, 10000 bytes at address 4100 give begin 8192 and end 12288, one page.
  auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
  auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) / page * page;
  if (end <= begin || threads == 0) return;
  // The slice is rounded up to whole pages, so there can be fewer slices than threads: 10 pages on
  // 3 threads give slices of 4, 4 and 2 pages.
  std::uintptr_t per = ((end - begin) / threads + page - 1) / page * page;
  std::vector<std::jthread> pool;
  for (std::uintptr_t from = begin; from < end; from += per) {
    std::uintptr_t length = std::min(per, end - from);
    pool.emplace_back([from, length] { ::madvise(reinterpret_cast<void*>(from), length, MADV_POPULATE_WRITE); });
  }
#else
  (void)data, (void)bytes, (void)threads;
#endif
}
