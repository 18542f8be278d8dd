// What the fuzz targets share: the input as text or as parts, an independent UTF-8 test, and a
// check that stops the run with a readable reason (libFuzzer then keeps the input that got there).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace vexo::fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

[[noreturn]] inline void fail(std::string_view what) {
  std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

inline void require(bool holds, std::string_view what) {
  if (!holds) {
    fail(what);
  }
}

// The input up to the first NUL byte and what follows it (empty when there is none): two texts
// from one input, the first of which never holds a NUL.
inline std::pair<std::string_view, std::string_view> split_at_nul(std::string_view input) {
  const std::size_t nul = input.find('\0');
  if (nul == std::string_view::npos) {
    return {input, {}};
  }
  return {input.substr(0, nul), input.substr(nul + 1)};
}

// Judged by nlohmann-json's strict serializer, not by our own decoder.
inline bool is_valid_utf8(std::string_view text) {
  try {
    (void)nlohmann::json(std::string(text)).dump();
    return true;
  } catch (const nlohmann::json::type_error&) {
    return false;
  }
}

// Every description of the JSON reader ends with " at line L column C".
inline bool ends_with_position(std::string_view description) {
  const std::size_t line = description.rfind(" at line ");
  if (line == std::string_view::npos) {
    return false;
  }
  const std::string_view rest = description.substr(line + 9);
  const std::size_t column = rest.find(" column ");
  if (column == 0 || column == std::string_view::npos || column + 8 == rest.size()) {
    return false;
  }
  const auto digits = [](std::string_view text) {
    return text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  return digits(rest.substr(0, column)) && digits(rest.substr(column + 8));
}

}  // namespace vexo::fuzz
