// Texts from outside (the page, a file, a server) inside an error message that the page shows:
// a short piece of them at most, and never a control character as it stands (a NUL would cut
// the message short wherever it is shown, a line break would forge a line of a log).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Characters of a given text that an error quotes; longer texts are cut there and end in "…".
inline constexpr std::size_t kQuotedLimit = 80;

// The text with each control character (U+0000 to U+001F, U+007F) written as \u followed by its
// four hex digits, as JSON writes it; with `keep_lines`, line breaks and tabs stay as they are
// (for a message the host wrote, which may span lines).
std::string escape_controls(std::string_view text, bool keep_lines = false);

// The first kQuotedLimit characters of the text (whole UTF-8 sequences), controls escaped.
std::string quoted_piece(std::string_view text);

// An engine's message with the stretch of the caller's text that it echoes cut to quoted_piece: the
// run between its first and last double quote (SQLite's near "…": syntax error), else what follows
// its first ": " (no such table: …), else the whole message.
std::string short_engine_text(std::string_view message);
