// Reading and writing whole runs of bytes through descriptors, and copying what one open file holds
// into another, so that a failure is the system's own error number for the read or write that failed (a full disk is ENOSPC, not the
// EIO a short sendfile leaves behind).
#pragma once

#include <cstddef>

// Reads from `from` until `size` bytes are at `data` or the file ends, repeating interrupted and
// partial reads; answers how many were read. A failed read ends it with its error number in `error`.
std::size_t read_up_to(int from, char* data, std::size_t size, int& error);

// Writes all `size` bytes at `data` to `to`, repeating interrupted and partial writes; 0, or the
// error number of the write that failed (EIO for a write that makes no progress).
int write_all(int to, const char* data, std::size_t size);

// Reads `from` to its end and writes every byte to `to`, repeating interrupted calls; 0, or the
// error number of the call that failed.
int copy_bytes(int from, int to);
