// Asking the kernel to map fresh memory ahead of its first use. A large new array costs one page
// fault per 4 KiB when it is first written; populating the range on several threads at once
// does the same work sooner, so the thread that then fills the array only writes.
#pragma once

#include <cstddef>

// A hint: maps the pages of [data, data + bytes) writable, in `threads` slices at once. When the
// kernel cannot (before Linux 5.14) nothing happens and the pages are mapped on first write.
void prefault_pages(void* data, std::size_t bytes, unsigned threads);
