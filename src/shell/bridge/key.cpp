#include "shell/bridge/key.hpp"

#include <array>
#include <cstddef>

#include "platform/random.hpp"

namespace vexo::shell {

std::optional<std::string> make_bridge_key() {
  std::array<unsigned char, 32> bytes{};
  if (!platform::fill_random(bytes)) {
    return std::nullopt;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  key.reserve(bytes.size() * 2);
  for (const unsigned char b : bytes) {
    key.push_back(kHex[b >> 4]);
    key.push_back(kHex[b & 0x0f]);
  }
  return key;
}

bool bridge_key_matches(std::string_view expected, std::string_view given) {
  if (expected.empty() || expected.size() != given.size()) {
    return false;
  }
  unsigned char difference = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    difference |= static_cast<unsigned char>(expected[i] ^ given[i]);
  }
  return difference == 0;
}

}  // namespace vexo::shell
