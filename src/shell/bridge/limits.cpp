#include "shell/bridge/limits.hpp"

namespace vexo::shell {

std::string page_text_refusal(std::string_view what, PageTextFault fault, std::size_t max_bytes) {
  std::string text = "call refused: the ";
  text += what;
  switch (fault) {
    case PageTextFault::kTooLong:
      text += " is longer than " + std::to_string(max_bytes) + " bytes";
      break;
    case PageTextFault::kHasNul:
      text += " contains a NUL character";
      break;
    case PageTextFault::kIllFormed:
      text += " contains an unpaired surrogate";
      break;
  }
  return text;
}

std::optional<PageTextFault> page_text_fault(std::string_view utf8, std::size_t utf16_length,
                                             std::size_t max_bytes) {
  if (utf8.size() > max_bytes) {
    return PageTextFault::kTooLong;
  }
  std::size_t units = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) {  // each sequence counts once at its lead byte
      units += byte >= 0xF0 ? 2 : 1;
    }
  }
  if (units != utf16_length) {
    return PageTextFault::kIllFormed;
  }
  if (utf8.find('\0') != std::string_view::npos) {
    return PageTextFault::kHasNul;
  }
  return std::nullopt;
}

}  // namespace vexo::shell
