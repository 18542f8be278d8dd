#include "png_header.hpp"

#include <algorithm>
#include <array>

namespace vexo::testing {

std::optional<PngHeader> read_png_header(const Bytes& bytes, std::size_t at) {
  constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  constexpr std::array<std::uint8_t, 4> kIhdr = {'I', 'H', 'D', 'R'};
  constexpr std::size_t kHeaderEnd = 8 + 8 + 13;
  if (at > bytes.size() || bytes.size() - at < kHeaderEnd) {
    return std::nullopt;
  }
  const auto start = bytes.begin() + static_cast<std::ptrdiff_t>(at);
  if (!std::equal(kSignature.begin(), kSignature.end(), start) ||
      read_u32_big_endian(bytes, at + 8) != 13u ||
      !std::equal(kIhdr.begin(), kIhdr.end(), start + 12)) {
    return std::nullopt;
  }
  return PngHeader{*read_u32_big_endian(bytes, at + 16), *read_u32_big_endian(bytes, at + 20),
                   bytes[at + 24], bytes[at + 25]};
}

}  // namespace vexo::testing
