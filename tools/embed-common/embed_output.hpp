// What the build's embedding tools (embed-assets, embed-roots) share: reading an input file,
// Brotli compression and writing bytes as the body of a C++ array.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace vexo::embed {

// The file's bytes, or nothing when it cannot be opened.
std::optional<std::string> read_file(const std::filesystem::path& path);

// Brotli at quality 11 with the given window (log2 of its size); nothing if the encoder fails.
std::optional<std::string> brotli_compress(const std::string& bytes, int window_bits);

// "0x1f, 0x8b, …", twenty bytes a line.
void write_bytes(std::ostream& out, const std::string& bytes);

}  // namespace vexo::embed
