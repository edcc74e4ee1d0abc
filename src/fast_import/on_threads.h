// Spreading the import's work over threads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

// How many threads the import spreads its work over.
inline unsigned import_threads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

// Runs work(i) for every i below count, each on a thread of its own, and returns when all are done.
template <class Work>
void on_threads(std::size_t count, Work work) {
  std::vector<std::jthread> threads;
  threads.reserve(count);
  for (std::size_t i = 0; i < count; ++i) threads.emplace_back([&work, i] { work(i); });
}
