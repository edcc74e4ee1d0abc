/*
 * Decodes a whole Brotli stream into one string, doubling the output buffer until the decoder
 * reports success.
 */
#include "shell/brotli.h"

#include <brotli/decode.h>

#include <memory>

std::expected<std::string, std::string> brotli_decompress(std::string_view compressed) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::unexpected(std::string("out of memory for the Brotli decoder"));
  // A first guess at the output size: 1000 compressed bytes get 5024, then 10048 and so on each
  // time the decoder needs more room.
  std::string out(compressed.size() * 4 + 1024, '\0');
  auto* next_in = reinterpret_cast<const uint8_t*>(compressed.data());
  size_t available_in = compressed.size();
  size_t written = 0;
  for (;;) {
    auto* next_out = reinterpret_cast<uint8_t*>(out.data() + written);
    size_t available_out = out.size() - written;
    auto result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // The decoder advances next_out itself, so the bytes written so far are the buffer size less
    // what it left unused.
    written = out.size() - available_out;
    if (result == BROTLI_DECODER_RESULT_SUCCESS) break;
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
      out.resize(out.size() * 2);
      continue;
    }
    // More input wanted after all of it was given means the stream ended early.
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) return std::unexpected(std::string("truncated Brotli data"));
    return std::unexpected(std::string(BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get()))));
  }
  out.resize(written);
  return out;
}
