// Builds asset tables in tests: bodies compressed the way embed-assets does.
#pragma once

#include <brotli/encode.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/page_files/asset_table.hpp"

namespace vexo::testing {

inline std::string brotli(const std::string& bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
  std::size_t size = out.size();
  BrotliEncoderCompress(11, 22, BROTLI_MODE_GENERIC, bytes.size(),
                        reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                        reinterpret_cast<std::uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

// Owns the keys and stored bodies that its table points into.
class TestTable {
 public:
  // Stores `body` compressed under `key`.
  TestTable& add(std::string key, const std::string& body) { return add_stored(key, brotli(body)); }
  // Stores `stored` as the body as it is (for damaged bodies).
  TestTable& add_stored(std::string key, std::string stored) {
    keys_.push_back(std::move(key));
    bodies_.push_back(std::move(stored));
    return *this;
  }
  // Points into this object: valid while it lives and nothing is added.
  shell::AssetTable table() const {
    entries_.clear();
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      entries_.push_back(
          {keys_[i], reinterpret_cast<const unsigned char*>(bodies_[i].data()), bodies_[i].size()});
    }
    return shell::AssetTable{entries_};
  }

 private:
  std::vector<std::string> keys_, bodies_;
  mutable std::vector<shell::AssetEntry> entries_;
};

}  // namespace vexo::testing
