// The asset table that embed-assets generated from fixtures/dist, read back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/page_files/asset_table.hpp"

namespace vexo::fixture {
shell::AssetTable embedded_assets();
std::string_view embedded_script_hash();
}  // namespace vexo::fixture

namespace vexo::shell {
namespace {

std::string read_fixture(const std::string& relative) {
  std::ifstream in(std::string(VEXO_FIXTURE_DIST) + relative, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

TEST(EmbeddedFixture, HoldsEveryFileCompressedUnderItsKey) {
  const AssetTable table = fixture::embedded_assets();
  std::vector<std::string> keys;
  for (const AssetEntry& entry : table.entries) {
    keys.emplace_back(entry.key);
    const std::string original = read_fixture(std::string(entry.key));
    EXPECT_EQ(load_asset(table, entry.key), original) << entry.key;
    EXPECT_NE(std::string_view(reinterpret_cast<const char*>(entry.brotli), entry.brotli_size),
              original)
        << entry.key << " is stored uncompressed";
  }
  EXPECT_EQ(keys,
            (std::vector<std::string>{"/assets/index-Fx7test1.js", "/assets/index-Fx7test2.css",
                                      "/icon.svg", "/index.html"}));
}

TEST(EmbeddedFixture, RecordsTheScriptDigestAsAPolicySource) {
  // openssl dgst -sha256 -binary fixtures/dist/assets/index-Fx7test1.js | base64
  EXPECT_EQ(fixture::embedded_script_hash(),
            "'sha256-WydrPJC0lrAmkYIBVV8s912kLEI2jFwJpIqCC2RFxAQ='");
}

}  // namespace
}  // namespace vexo::shell
