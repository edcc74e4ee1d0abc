#include "data_files/path_text.h"

#include <unicode/unistr.h>

std::string display_text(std::string_view bytes) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<int32_t>(bytes.size()))).toUTF8String(out);
  return out;
}

std::string path_text(const std::filesystem::path& path) { return display_text(path.native()); }
