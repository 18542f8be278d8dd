#include "version_info.hpp"

namespace vexo::testing {

namespace {

constexpr std::uint16_t kTextValue = 1;
constexpr int kMaxDepth = 8;

// One node at `at`: wLength, wValueLength, wType, the key, padding, the value, padding, then
// children up to wLength. Offsets are aligned relative to the start of the resource data.
std::variant<VersionNode, std::string> read_node(const Bytes& data, std::size_t at, int depth) {
  const auto length = read_u16(data, at);
  const auto value_length = read_u16(data, at + 2);
  const auto type = read_u16(data, at + 4);
  if (!length || !value_length || !type || *length < 6 || *length > data.size() - at ||
      depth > kMaxDepth) {
    return "malformed version node at " + std::to_string(at);
  }
  const std::size_t end = at + *length;
  VersionNode node;
  std::size_t cursor = 0;
  auto key = read_utf16(data, at + 6, end, cursor);
  if (!key) {
    return "version node at " + std::to_string(at) + " has no key";
  }
  node.key = std::move(*key);
  cursor = align4(cursor);
  node.is_text = *type == kTextValue;
  if (*value_length > 0) {
    // Text lengths count UTF-16 units (compilers differ on counting the terminator); binary
    // lengths count bytes.
    const std::size_t value_bytes = node.is_text ? std::size_t{*value_length} * 2 : *value_length;
    if (cursor > end || value_bytes > end - cursor) {
      return "value of version node \"" + node.key + "\" runs past its node";
    }
    if (node.is_text) {
      std::size_t text_end = 0;
      auto text = read_utf16(data, cursor, end, text_end);
      if (!text) {
        return "text value of \"" + node.key + "\" is not terminated";
      }
      node.text = std::move(*text);
    } else {
      const auto begin = data.begin() + static_cast<std::ptrdiff_t>(cursor);
      node.binary.assign(begin, begin + static_cast<std::ptrdiff_t>(value_bytes));
    }
    cursor = align4(cursor + value_bytes);
  }
  while (cursor < end) {
    auto child = read_node(data, cursor, depth + 1);
    if (auto* problem = std::get_if<std::string>(&child)) {
      return *problem;
    }
    auto& child_node = std::get<VersionNode>(child);
    const std::size_t child_length = *read_u16(data, cursor);
    node.children.push_back(std::move(child_node));
    cursor = align4(cursor + child_length);
  }
  return node;
}

}  // namespace

std::variant<VersionNode, std::string> read_version_info(const Bytes& data) {
  return read_node(data, 0, 0);
}

}  // namespace vexo::testing
