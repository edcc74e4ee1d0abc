// Concatenation of per-piece lists into one list, each piece moved into place by its own thread.
#pragma once

#include <cstddef>
#include <thread>
#include <utility>
#include <vector>

// Returns the pieces' elements in piece order. A single piece is returned as it is; otherwise
// the result is allocated once and every piece is moved to its offset on a scoped thread.
template <class T>
std::vector<T> flatten_parallel(std::vector<std::vector<T>> pieces) {
  if (pieces.size() == 1) return std::move(pieces.front());
  std::size_t total = 0;
  for (const auto& piece : pieces) total += piece.size();
  std::vector<T> out(total);
  {
    std::vector<std::jthread> threads;
    threads.reserve(pieces.size());
    std::size_t offset = 0;
    for (auto& piece : pieces) {
      auto dest = out.begin() + static_cast<std::ptrdiff_t>(offset);
      offset += piece.size();
      threads.emplace_back([&piece, dest] {
        std::move(piece.begin(), piece.end(), dest);
        std::vector<T>().swap(piece);
      });
    }
  }
  return out;
}
