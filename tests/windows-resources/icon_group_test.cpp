// The icon group, both as the packaging file icons/icon.ico and as compiled into the resources:
// six 32-bit images, each stored as PNG, in the order 32, 16, 24, 48, 64, 256.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>

#include "binary_reader.hpp"
#include "compiled_resources.hpp"
#include "png_header.hpp"

namespace vexo::testing {
namespace {

constexpr std::array<std::uint32_t, 6> kIconSizes = {32, 16, 24, 48, 64, 256};
constexpr std::uint16_t kIconResourceType = 1;
constexpr std::uint8_t kRgbaColourType = 6;
constexpr std::uint16_t kDefaultIconId = 32512;

// The directory entry shared by .ico files (16 bytes, ending in the image's file offset) and
// compiled icon groups (14 bytes, ending in the RT_ICON name).
struct IconEntry {
  std::uint8_t width = 0;
  std::uint8_t height = 0;
  std::uint8_t palette_colours = 0;
  std::uint16_t planes = 0;
  std::uint16_t bit_count = 0;
  std::uint32_t bytes = 0;
  std::uint32_t location = 0;  // file offset, or RT_ICON name
};

std::vector<IconEntry> read_directory(const Bytes& data, std::size_t entry_size) {
  EXPECT_EQ(read_u16(data, 0), 0u) << "reserved word";
  EXPECT_EQ(read_u16(data, 2), kIconResourceType);
  const auto count = read_u16(data, 4);
  if (!count) {
    ADD_FAILURE() << "no icon directory";
    return {};
  }
  if (data.size() < 6 + *count * entry_size) {
    ADD_FAILURE() << "icon directory is cut off";
    return {};
  }
  // The directory lies within `data`, so every read below succeeds.
  std::vector<IconEntry> entries;
  for (std::size_t i = 0; i < *count; ++i) {
    const std::size_t at = 6 + i * entry_size;
    const bool in_file = entry_size == 16;
    entries.push_back(
        {data[at], data[at + 1], data[at + 2], read_u16(data, at + 4).value_or(0),
         read_u16(data, at + 6).value_or(0), read_u32(data, at + 8).value_or(0),
         in_file ? read_u32(data, at + 12).value_or(0) : read_u16(data, at + 12).value_or(0)});
  }
  return entries;
}

// One image of the group: its directory entry and its PNG data agree with the expected size.
void expect_png_image(const IconEntry& entry, const Bytes& image, std::uint32_t size) {
  SCOPED_TRACE("image of " + std::to_string(size) + " pixels");
  const std::uint8_t size_byte = size == 256 ? 0 : static_cast<std::uint8_t>(size);
  EXPECT_EQ(entry.width, size_byte);
  EXPECT_EQ(entry.height, size_byte);
  EXPECT_EQ(entry.palette_colours, 0u);
  EXPECT_EQ(entry.planes, 1u);
  EXPECT_EQ(entry.bit_count, 32u);
  EXPECT_EQ(entry.bytes, image.size());
  const auto png = read_png_header(image);
  ASSERT_TRUE(png) << "not stored as PNG";
  EXPECT_EQ(png->width, size);
  EXPECT_EQ(png->height, size);
  EXPECT_EQ(png->bit_depth, 8u);
  EXPECT_EQ(png->colour_type, kRgbaColourType);
}

// The image an .ico file entry points at; nothing when it lies outside the file.
std::optional<Bytes> image_in_file(const Bytes& file, const IconEntry& entry) {
  if (entry.location > file.size() || entry.bytes > file.size() - entry.location) {
    return std::nullopt;
  }
  const auto begin = file.begin() + entry.location;
  return Bytes(begin, begin + entry.bytes);
}

TEST(IconFile, HoldsSixPngImagesInOrder) {
  const auto file = read_whole_file(VEXO_ICON_ICO);
  ASSERT_TRUE(file) << "cannot read " << VEXO_ICON_ICO;
  const auto entries = read_directory(*file, 16);
  ASSERT_EQ(entries.size(), kIconSizes.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto image = image_in_file(*file, entries[i]);
    ASSERT_TRUE(image) << "image " << i << " lies outside the file";
    expect_png_image(entries[i], *image, kIconSizes[i]);
  }
}

TEST(CompiledIconGroup, IsTheDefaultIconWithTheFilesImagesInOrder) {
  const auto resources = load_compiled_resources();
  const auto groups = resources_of_type(resources, kRtGroupIcon);
  ASSERT_EQ(groups.size(), 1u) << "exactly one icon group";
  EXPECT_EQ(groups[0]->name, ResourceId{kDefaultIconId});

  const auto file = read_whole_file(VEXO_ICON_ICO);
  ASSERT_TRUE(file);
  const auto file_entries = read_directory(*file, 16);
  const auto entries = read_directory(groups[0]->data, 14);
  ASSERT_EQ(entries.size(), kIconSizes.size());
  ASSERT_EQ(file_entries.size(), kIconSizes.size());
  EXPECT_EQ(resources_of_type(resources, kRtIcon).size(), kIconSizes.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Resource* image =
        find_resource(resources, kRtIcon, static_cast<std::uint16_t>(entries[i].location));
    ASSERT_NE(image, nullptr) << "entry " << i << " names a missing image";
    expect_png_image(entries[i], image->data, kIconSizes[i]);
    EXPECT_EQ(image_in_file(*file, file_entries[i]), image->data)
        << "image " << i << " differs from icons/icon.ico";
  }
}

}  // namespace
}  // namespace vexo::testing
