#include "json/utf8_lossy.hpp"

#include <cstddef>

namespace vexo {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct LeadByte {
  std::size_t length = 0;  // 0: the byte can start no sequence
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
};

// The well-formed byte sequences of UTF-8: the lead byte fixes the length and the range of the
// second byte (which excludes overlong forms, surrogates and code points above U+10FFFF).
LeadByte classify(unsigned char byte) {
  if (byte >= 0xC2 && byte <= 0xDF) {
    return {2, 0x80, 0xBF};
  }
  if (byte == 0xE0) {
    return {3, 0xA0, 0xBF};
  }
  if (byte == 0xED) {
    return {3, 0x80, 0x9F};
  }
  if (byte >= 0xE1 && byte <= 0xEF) {
    return {3, 0x80, 0xBF};
  }
  if (byte == 0xF0) {
    return {4, 0x90, 0xBF};
  }
  if (byte >= 0xF1 && byte <= 0xF3) {
    return {4, 0x80, 0xBF};
  }
  if (byte == 0xF4) {
    return {4, 0x80, 0x8F};
  }
  return {};
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) {
      text.push_back(bytes[at]);
      ++at;
      continue;
    }
    const LeadByte kind = classify(lead);
    if (kind.length == 0) {
      text += kReplacement;
      ++at;
      continue;
    }
    // Take continuation bytes while they fit; stop at the first one that does not.
    std::size_t taken = 1;
    while (taken < kind.length && at + taken < bytes.size()) {
      const auto next = static_cast<unsigned char>(bytes[at + taken]);
      const unsigned char low = taken == 1 ? kind.second_low : 0x80;
      const unsigned char high = taken == 1 ? kind.second_high : 0xBF;
      if (next < low || next > high) {
        break;
      }
      ++taken;
    }
    if (taken == kind.length) {
      text.append(bytes.substr(at, taken));
    } else {
      text += kReplacement;
    }
    at += taken;
  }
  return text;
}

}  // namespace vexo
