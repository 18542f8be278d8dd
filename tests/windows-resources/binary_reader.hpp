// Bounds-checked little-endian reads over a byte buffer, for the Windows file formats under test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexo::testing {

using Bytes = std::vector<std::uint8_t>;

std::optional<std::uint16_t> read_u16(const Bytes& bytes, std::size_t at);
std::optional<std::uint32_t> read_u32(const Bytes& bytes, std::size_t at);
std::optional<std::uint32_t> read_u32_big_endian(const Bytes& bytes, std::size_t at);

// A NUL-terminated UTF-16LE string starting at `at`, as UTF-8; `end` receives the offset just
// past the terminator. Nothing when the terminator is missing before `limit`.
std::optional<std::string> read_utf16(const Bytes& bytes, std::size_t at, std::size_t limit,
                                      std::size_t& end);

constexpr std::size_t align4(std::size_t offset) {
  return (offset + 3) & ~std::size_t{3};
}

std::optional<Bytes> read_whole_file(const std::string& path);

}  // namespace vexo::testing
