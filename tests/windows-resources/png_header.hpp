// The facts of a PNG image that an icon entry must agree with, read from its header chunk.
#pragma once

#include <cstdint>
#include <optional>

#include "binary_reader.hpp"

namespace vexo::testing {

struct PngHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t bit_depth = 0;
  std::uint8_t colour_type = 0;  // 6: RGBA
};

// Nothing when `bytes` from `at` on do not start with a PNG signature and its IHDR chunk.
std::optional<PngHeader> read_png_header(const Bytes& bytes, std::size_t at = 0);

}  // namespace vexo::testing
