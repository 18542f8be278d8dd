#include "binary_reader.hpp"

#include <fstream>
#include <iterator>

namespace vexo::testing {

std::optional<std::uint16_t> read_u16(const Bytes& bytes, std::size_t at) {
  if (at > bytes.size() || bytes.size() - at < 2) {
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::optional<std::uint32_t> read_u32(const Bytes& bytes, std::size_t at) {
  const auto low = read_u16(bytes, at);
  const auto high = read_u16(bytes, at + 2);
  if (!low || !high) {
    return std::nullopt;
  }
  return std::uint32_t{*low} | (std::uint32_t{*high} << 16);
}

std::optional<std::uint32_t> read_u32_big_endian(const Bytes& bytes, std::size_t at) {
  if (at > bytes.size() || bytes.size() - at < 4) {
    return std::nullopt;
  }
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

namespace {

void append_utf8(std::string& out, std::uint32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xc0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3f));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xe0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code_point & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code_point & 0x3f));
  }
}

}  // namespace

std::optional<std::string> read_utf16(const Bytes& bytes, std::size_t at, std::size_t limit,
                                      std::size_t& end) {
  std::string text;
  for (std::size_t offset = at; offset + 2 <= limit; offset += 2) {
    const auto unit = read_u16(bytes, offset);
    if (!unit) {
      return std::nullopt;
    }
    if (*unit == 0) {
      end = offset + 2;
      return text;
    }
    std::uint32_t code_point = *unit;
    if (*unit >= 0xd800 && *unit < 0xdc00) {
      const auto low = read_u16(bytes, offset + 2);
      if (!low || *low < 0xdc00 || *low >= 0xe000) {
        return std::nullopt;
      }
      code_point = 0x10000 + ((code_point - 0xd800) << 10) + (*low - 0xdc00);
      offset += 2;
    }
    append_utf8(text, code_point);
  }
  return std::nullopt;
}

std::optional<Bytes> read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return bytes;
}

}  // namespace vexo::testing
