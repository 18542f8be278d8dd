// The page's files as compiled into the program: a constant map from asset key ("/index.html",
// "/assets/index-HASH.js", ...) to the file's bytes as one Brotli stream.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vexo::shell {

struct AssetEntry {
  std::string_view key;
  const unsigned char* brotli;
  std::size_t brotli_size;
};

struct AssetTable {
  std::span<const AssetEntry> entries;
};

// The decompressed body of the file under exactly `key` (case-sensitive), or nothing when the key
// is absent or its stored body does not decompress. Decompresses afresh on every call.
std::optional<std::string> load_asset(AssetTable table, std::string_view key);

}  // namespace vexo::shell
