/*
 * Turns a path into parsed QIF. A stat check and open_regular_file keep folders, FIFOs and devices
 * out, and read_qif_text reads the bytes under a size cap and converts them to UTF-8.
 * parse_qif_file refuses a text without a header line and puts the byte-reading warnings ahead of
 * the parser's. The size cap is checked on the bytes and again on the converted text, which can be
 * longer.
 */
#include "fast_import/qif_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "base/copy_bytes.h"
#include "base/quoted_text.h"
#include "base/regular_file.h"
#include "fast_import/import_text.h"

namespace {

// Reads errno when called, so it must come straight after the failing call, or after errno is set
// by hand.
std::unexpected<std::string> os_error() { return std::unexpected(std::string(std::strerror(errno))); }

// The limit of an import's text (a file that is not UTF-8 grows as UTF-8).
std::string too_large(const std::string& path) {
  // Shifting by 20 turns bytes into MiB.
  return fmt::format("Cannot import {}: a QIF file of more than {} MiB is not supported", quoted_piece(path),
                     ImportText::kMaxFileBytes >> 20);
}

}  // namespace

std::string not_a_regular_file(const std::string& path) {
  return fmt::format("Cannot import {}: it is not a regular file", quoted_piece(path));
}

std::expected<void, std::string> check_regular_file(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return os_error();
  if (!S_ISREG(st.st_mode)) return std::unexpected(not_a_regular_file(path));
  return {};
}

std::expected<ImportFileText, std::string> read_qif_text(const std::string& path) {
  // A FIFO put in the file's place after the check cannot stall the open.
  auto file = open_regular_file(path);
  if (!file && file.error() == kNotRegularFile) return std::unexpected(not_a_regular_file(path));
  if (!file) return std::unexpected(std::string(std::strerror(file.error())));
  struct stat st {};
  if (::fstat(file->get(), &st) != 0) return os_error();
  // Checked before the buffer is sized, so an oversized file gets no allocation.
  if (static_cast<std::size_t>(st.st_size) > ImportText::kMaxFileBytes) return std::unexpected(too_large(path));
  // One buffer of the file's size, not written before the read fills it; it grows only when
  // the file grew since fstat.
  std::string bytes;
  int error = 0;
  auto read_into = [&](char* data, std::size_t size) { return read_up_to(file->get(), data, size, error); };
  auto size = static_cast<std::size_t>(st.st_size);
  // The value read_into returns becomes the string's size, so a short read leaves a shorter
  // string.
  bytes.resize_and_overwrite(size, read_into);
  // Only a buffer filled to the last byte can mean the file grew. The rest is read in 64 KiB
  // pieces until a read gets nothing or records an error.
  if (bytes.size() == size) {
    char more[65536];
    while (std::size_t got = error == 0 ? read_into(more, sizeof more) : 0) bytes.append(more, got);
  }
  if (error != 0) {
    errno = error;
    return os_error();
  }
  ImportFileText text = qif_text_from_bytes(std::move(bytes));
  // Converting from another encoding can make the text longer than its bytes.
  if (text.text.size() > ImportText::kMaxFileBytes) return std::unexpected(too_large(path));
  return text;
}

std::string not_qif_text(std::string_view text) {
  bool binary = std::ranges::any_of(text, [](char c) {
    // Tab, LF, VT, FF, CR and ESC are let through; any other control byte marks the file as
    // binary.
    auto b = static_cast<unsigned char>(c);
    return b <= 0x08 || (b >= 0x0E && b <= 0x1A) || (b >= 0x1C && b <= 0x1F);
  });
  return fmt::format("This file could not be read as QIF: {}",
                     binary ? "it is not a text file"
                            : "none of its lines is a header, such as !Type:Bank, that says what its records are");
}

std::expected<ParsedQif, std::string> parse_qif_file(ImportFileText file, QifDateOrder order) {
  ParsedQif parsed = parse_qif(std::move(file.text), order);
  if (parsed.headerless) return std::unexpected(not_qif_text(parsed.rows.text.file()));
  // The lists are merged only when reading the bytes warned; otherwise the parser's warnings stand
  // as they are.
  if (!file.warnings.empty()) {
    file.warnings.insert(file.warnings.end(), std::make_move_iterator(parsed.warnings.begin()),
                         std::make_move_iterator(parsed.warnings.end()));
    parsed.warnings = std::move(file.warnings);
  }
  return parsed;
}
