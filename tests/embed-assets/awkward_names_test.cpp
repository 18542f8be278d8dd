// The table embed-assets generated from the awkward files compiled (warnings are errors) and
// reads back every name and body exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "awkward_files.hpp"
#include "shell/page_files/asset_table.hpp"

namespace vexo::awkward {
shell::AssetTable embedded_assets();
std::string_view embedded_script_hash();

namespace {

TEST(EmbedAssetsAwkwardNames, EveryKeyAndBodyReadsBackExactly) {
  const shell::AssetTable table = embedded_assets();
  std::vector<std::string> expected_keys;
  for (const AwkwardFile& file : kAwkwardFiles) {
    expected_keys.push_back("/" + std::string(file.name));
    EXPECT_EQ(shell::load_asset(table, expected_keys.back()), std::string(file.body))
        << expected_keys.back();
  }
  std::sort(expected_keys.begin(), expected_keys.end());
  std::vector<std::string> keys;
  for (const shell::AssetEntry& entry : table.entries) {
    keys.emplace_back(entry.key);
  }
  EXPECT_EQ(keys, expected_keys);
}

TEST(EmbedAssetsAwkwardNames, TheOnlyScriptIsThePageScript) {
  // echo -n 'first();' | openssl dgst -sha256 -binary | base64
  EXPECT_EQ(embedded_script_hash(), "'sha256-zLkkCRwXnY9Po9RpPpnc0FGgkj110bMQ+s91j2btock='");
}

}  // namespace
}  // namespace vexo::awkward
