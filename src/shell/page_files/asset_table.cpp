#include "shell/page_files/asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "platform/owned.hpp"

namespace vexo::shell {
namespace {

std::optional<std::string> brotli_decompress(const unsigned char* data, std::size_t size) {
  Owned<BrotliDecoderState, BrotliDecoderDestroyInstance> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) {
    return std::nullopt;
  }
  std::string out;
  std::array<std::uint8_t, 64 * 1024> chunk{};
  const std::uint8_t* next_in = data;
  std::size_t available_in = size;
  for (;;) {
    std::uint8_t* next_out = chunk.data();
    std::size_t available_out = chunk.size();
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      // Bytes after the end of the stream mean the body is not what the build stored.
      return available_in == 0 ? std::optional<std::string>(std::move(out)) : std::nullopt;
    }
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
      continue;
    }
    // An error, or a stream that ends before its last block: damaged either way.
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> load_asset(AssetTable table, std::string_view key) {
  const auto entry = std::find_if(table.entries.begin(), table.entries.end(),
                                  [key](const AssetEntry& e) { return e.key == key; });
  if (entry == table.entries.end()) {
    return std::nullopt;
  }
  return brotli_decompress(entry->brotli, entry->brotli_size);
}

}  // namespace vexo::shell
