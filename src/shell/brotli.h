// Brotli decompression of the embedded assets.
#pragma once

#include <expected>
#include <string>
#include <string_view>

// The decompressed bytes, or a text saying why the data is not a complete Brotli stream.
std::expected<std::string, std::string> brotli_decompress(std::string_view compressed);
