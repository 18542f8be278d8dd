#include "res_file.hpp"

#include <optional>

namespace vexo::testing {

namespace {

constexpr std::uint16_t kNumericIdMarker = 0xffff;
// DataVersion, MemoryFlags, LanguageId, Version, Characteristics after the type and name.
constexpr std::size_t kHeaderTailSize = 16;

std::optional<ResourceId> read_id(const Bytes& bytes, std::size_t at, std::size_t limit,
                                  std::size_t& end) {
  const auto first = read_u16(bytes, at);
  if (!first) {
    return std::nullopt;
  }
  if (*first == kNumericIdMarker) {
    const auto number = read_u16(bytes, at + 2);
    if (!number) {
      return std::nullopt;
    }
    end = at + 4;
    return ResourceId{*number};
  }
  auto text = read_utf16(bytes, at, limit, end);
  if (!text) {
    return std::nullopt;
  }
  return ResourceId{std::move(*text)};
}

}  // namespace

std::variant<std::vector<Resource>, std::string> read_res_file(const Bytes& bytes) {
  std::vector<Resource> resources;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto data_size = read_u32(bytes, at);
    const auto header_size = read_u32(bytes, at + 4);
    if (!data_size || !header_size || *header_size > bytes.size() - at ||
        *data_size > bytes.size() - at - *header_size) {
      return "resource header at " + std::to_string(at) + " runs past the end of the file";
    }
    const std::size_t header_end = at + *header_size;
    std::size_t cursor = at + 8;
    auto type = read_id(bytes, cursor, header_end, cursor);
    auto name = type ? read_id(bytes, cursor, header_end, cursor) : std::nullopt;
    cursor = align4(cursor);
    if (!type || !name || cursor + kHeaderTailSize > header_end) {
      return "malformed resource header at " + std::to_string(at);
    }
    const auto language = read_u16(bytes, cursor + 6);
    const auto data_begin = bytes.begin() + static_cast<std::ptrdiff_t>(header_end);
    Resource resource{std::move(*type), std::move(*name), *language,
                      Bytes(data_begin, data_begin + static_cast<std::ptrdiff_t>(*data_size))};
    const bool is_opening_entry =
        resources.empty() && *data_size == 0 && resource.type == ResourceId{std::uint16_t{0}};
    if (!is_opening_entry) {
      resources.push_back(std::move(resource));
    }
    at = align4(header_end + *data_size);
  }
  return resources;
}

}  // namespace vexo::testing
