// The lossy UTF-8 decoder on any bytes: its output is always valid UTF-8 (judged by another
// implementation), valid input passes unchanged, and decoding twice changes nothing more.
#include <cstddef>
#include <cstdint>

#include "fuzz_checks.hpp"
#include "json/utf8_lossy.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using vexo::fuzz::require;
  const std::string_view bytes = vexo::fuzz::as_text(data, size);
  const std::string text = vexo::utf8_lossy(bytes);
  require(vexo::fuzz::is_valid_utf8(text), "the output is valid UTF-8");
  require(vexo::utf8_lossy(text) == text, "decoding valid text changes nothing");
  if (vexo::fuzz::is_valid_utf8(bytes)) {
    require(text == bytes, "valid input passes unchanged");
  } else {
    require(text.find("\xEF\xBF\xBD") != std::string::npos, "ill-formed input leaves a U+FFFD");
  }
  // At most one replacement (3 bytes) per input byte.
  require(text.size() <= 3 * bytes.size(), "the output stays within three bytes per input byte");
  return 0;
}
