/*
 * Jumps with memchr from one CR to the next and rewrites each CR that no LF follows, never
 * changing the text's length.
 */
#include "fast_import/qif_line_ends.h"

#include <cstring>

void end_lines_at_lone_cr(std::string& text) {
  char* p = text.data();
  char* end = p + text.size();
  while ((p = static_cast<char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)))) != nullptr) {
    // The end check comes first, so a CR in the last byte is rewritten without reading past the
    // text.
    if (p + 1 == end || p[1] != '\n') *p = '\n';
    ++p;
  }
}
