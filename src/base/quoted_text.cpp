/*
 * Escapes control bytes one byte at a time and cuts texts to kQuotedLimit UTF-8 characters,
 * counting only bytes that are not continuation bytes (10xxxxxx). short_engine_text applies the
 * cut only to the stretch the engine echoes and keeps the rest of the message as written.
 */
#include "base/quoted_text.h"

#include <fmt/format.h>

namespace {

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

bool starts_character(unsigned char c) { return (c & 0xc0) != 0x80; }

}  // namespace

std::string escape_controls(std::string_view text, bool keep_lines) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const bool kept = keep_lines && (c == '\n' || c == '\t');
    if (!kept && is_control(static_cast<unsigned char>(c)))
      out += fmt::format("\\u{:04x}", static_cast<unsigned char>(c));
    else
      out += c;
  }
  return out;
}

std::string quoted_piece(std::string_view text) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!starts_character(static_cast<unsigned char>(text[i]))) continue;
    // On reaching the start of character number kQuotedLimit + 1, the text before its first byte
    // is kept, so no sequence is split. For example, 81 two-byte letters keep 160 bytes plus the
    // ellipsis.
    if (characters++ == kQuotedLimit) return escape_controls(text.substr(0, i)) + "\u2026";
  }
  return escape_controls(text);
}

std::string short_engine_text(std::string_view message) {
  const auto open = message.find('"');
  const auto close = message.rfind('"');
  if (open != std::string_view::npos && close > open)
    return fmt::format("{}{}{}", message.substr(0, open + 1), quoted_piece(message.substr(open + 1, close - open - 1)),
                       message.substr(close));
  if (const auto colon = message.find(": "); colon != std::string_view::npos)
    return fmt::format("{}{}", message.substr(0, colon + 2), quoted_piece(message.substr(colon + 2)));
  return quoted_piece(message);
}
