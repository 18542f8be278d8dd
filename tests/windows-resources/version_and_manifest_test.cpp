// The version information and the manifest compiled from config/windows, and that the resources
// hold nothing besides them and the icon group.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "compiled_resources.hpp"
#include "version_info.hpp"

namespace vexo::testing {
namespace {

const VersionNode* child_named(const VersionNode& node, const std::string& key) {
  for (const auto& child : node.children) {
    if (child.key == key) {
      return &child;
    }
  }
  return nullptr;
}

std::optional<VersionNode> load_version_info() {
  const auto resources = load_compiled_resources();
  const auto versions = resources_of_type(resources, kRtVersion);
  if (versions.size() != 1 || versions[0]->name != ResourceId{std::uint16_t{1}}) {
    ADD_FAILURE() << "expected one version resource named 1, found " << versions.size();
    return std::nullopt;
  }
  auto root = read_version_info(versions[0]->data);
  if (auto* problem = std::get_if<std::string>(&root)) {
    ADD_FAILURE() << *problem;
    return std::nullopt;
  }
  return std::get<VersionNode>(std::move(root));
}

TEST(CompiledResources, HoldIconsOneGroupOneVersionAndOneManifest) {
  std::map<std::uint16_t, int> count_by_type;
  for (const auto& resource : load_compiled_resources()) {
    const auto* type = std::get_if<std::uint16_t>(&resource.type);
    ASSERT_NE(type, nullptr) << "unexpected named resource type";
    ++count_by_type[*type];
  }
  const std::map<std::uint16_t, int> expected = {
      {kRtIcon, 6}, {kRtGroupIcon, 1}, {kRtVersion, 1}, {kRtManifest, 1}};
  EXPECT_EQ(count_by_type, expected);
}

TEST(VersionResource, FixedInfoIsTheProjectVersionOfAnApplicationWithoutFlags) {
  const auto root = load_version_info();
  ASSERT_TRUE(root);
  EXPECT_EQ(root->key, "VS_VERSION_INFO");
  ASSERT_EQ(root->binary.size(), 52u) << "VS_FIXEDFILEINFO";
  const auto field = [&](std::size_t index) { return read_u32(root->binary, index * 4); };
  EXPECT_EQ(field(0), 0xfeef04bdu) << "signature";
  // The project's version, MAJOR.MINOR.PATCH.0, as two 32-bit halves.
  const std::uint32_t high = (VEXO_VERSION_MAJOR << 16) | VEXO_VERSION_MINOR;
  const std::uint32_t low = VEXO_VERSION_PATCH << 16;
  EXPECT_EQ(field(2), high) << "file version MAJOR.MINOR";
  EXPECT_EQ(field(3), low) << "file version PATCH.0";
  EXPECT_EQ(field(4), high) << "product version MAJOR.MINOR";
  EXPECT_EQ(field(5), low) << "product version PATCH.0";
  EXPECT_EQ(field(7), 0u) << "file flags";
  EXPECT_EQ(field(8), 0x00040004u) << "file OS: Windows NT, 32-bit API";
  EXPECT_EQ(field(9), 1u) << "file type: application";
  EXPECT_EQ(field(10), 0u) << "file subtype";
}

TEST(VersionResource, OneLanguageNeutralUnicodeStringTable) {
  const auto root = load_version_info();
  ASSERT_TRUE(root);
  const VersionNode* string_info = child_named(*root, "StringFileInfo");
  ASSERT_NE(string_info, nullptr);
  ASSERT_EQ(string_info->children.size(), 1u) << "one string table";
  const VersionNode& table = string_info->children[0];
  EXPECT_EQ(table.key, "000004b0");

  std::vector<std::pair<std::string, std::string>> strings;
  for (const auto& entry : table.children) {
    EXPECT_TRUE(entry.is_text) << entry.key;
    strings.emplace_back(entry.key, entry.text);
  }
  ASSERT_EQ(strings.size(), 7u);
  // Comments names the plan service, which IT reads in the file's properties.
  const std::vector<std::pair<std::string, std::string>> fixed = {
      {"Comments", std::string("Plan service: ") + VEXO_SERVICE_BASE},
      {"CompanyName", "Traskel"},
      {"FileDescription", "Kelvaro"},
      {"FileVersion", VEXO_VERSION},
      {"ProductName", "Kelvaro"},
      {"ProductVersion", VEXO_VERSION}};
  for (const auto& expected : fixed) {
    EXPECT_NE(std::find(strings.begin(), strings.end(), expected), strings.end())
        << expected.first << " = " << expected.second;
  }
  const auto copyright = std::find_if(strings.begin(), strings.end(), [](const auto& entry) {
    return entry.first == "LegalCopyright";
  });
  ASSERT_NE(copyright, strings.end());
  EXPECT_TRUE(copyright->second.starts_with("Copyright")) << copyright->second;
  EXPECT_NE(copyright->second.find("Traskel"), std::string::npos) << copyright->second;
}

TEST(VersionResource, TranslationIsLanguageNeutralUnicode) {
  const auto root = load_version_info();
  ASSERT_TRUE(root);
  const VersionNode* var_info = child_named(*root, "VarFileInfo");
  ASSERT_NE(var_info, nullptr);
  const VersionNode* translation = child_named(*var_info, "Translation");
  ASSERT_NE(translation, nullptr);
  EXPECT_EQ(translation->binary, (Bytes{0x00, 0x00, 0xb0, 0x04})) << "language 0, code page 1200";
}

TEST(Manifest, IsTheCommonControlsDependencyAndNothingElse) {
  const auto resources = load_compiled_resources();
  const Resource* manifest = find_resource(resources, kRtManifest, 1);
  ASSERT_NE(manifest, nullptr) << "manifest resource 1";
  const auto source = read_whole_file(VEXO_MANIFEST);
  ASSERT_TRUE(source);
  EXPECT_EQ(manifest->data, *source) << "compiled byte for byte from the manifest file";

  const std::string text(source->begin(), source->end());
  for (const char* required :
       {"name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"", "type=\"win32\"",
        "processorArchitecture=\"*\"", "publicKeyToken=\"6595b64144ccf1df\"", "language=\"*\""}) {
    EXPECT_NE(text.find(required), std::string::npos) << required;
  }
  for (const char* absent : {"trustInfo", "requestedExecutionLevel", "dpiAware", "dpiAwareness",
                             "<application", "<compatibility"}) {
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  }
}

}  // namespace
}  // namespace vexo::testing
