#include "service/builtin_roots.hpp"

#include <brotli/decode.h>

#include <cstdint>

namespace vexo {

std::optional<std::string> builtin_roots_der() {
  const CompressedRoots roots = builtin_roots();
  std::string der(roots.der_size, '\0');
  std::size_t decoded_size = der.size();
  if (BrotliDecoderDecompress(roots.brotli.size(), roots.brotli.data(), &decoded_size,
                              reinterpret_cast<std::uint8_t*>(der.data())) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      decoded_size != roots.der_size) {
    return std::nullopt;
  }
  return der;
}

}  // namespace vexo
