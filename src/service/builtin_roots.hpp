// The root authorities compiled into the program (generated at build time by tools/embed-roots
// from the build machine's Mozilla CA list and the build option VEXO_EXTRA_ROOT_CA): the
// certificates in DER form, concatenated, compressed with Brotli.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace vexo {

struct CompressedRoots {
  std::span<const unsigned char> brotli;
  std::size_t der_size = 0;       // bytes once decompressed
  std::size_t count = 0;          // certificates
  std::size_t mozilla_count = 0;  // the first `mozilla_count` are Mozilla's, the rest extra
};

CompressedRoots builtin_roots();

// The certificates decompressed: DER forms one after the other. Nothing if the embedded bytes do
// not decompress to the size they were built with.
std::optional<std::string> builtin_roots_der();

}  // namespace vexo
