// make-ico --output FILE.ico IMAGE.png...
//
// Writes one icon group holding the given images in the given order, each stored as PNG. The
// images must be square 8-bit RGBA PNGs (32-bit colour) of 1 to 256 pixels; the .ico directory
// takes size and colour depth from each image's header, and writes 0 for a size of 256.
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Options {
  fs::path output;
  std::vector<fs::path> images;
};

struct PngImage {
  std::uint32_t size = 0;  // width and height, in pixels
  Bytes bytes;
};

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint8_t kPngColourTypeRgba = 6;
constexpr std::uint32_t kMaxIconSize = 256;
constexpr std::size_t kMaxImages = 0xffff;  // the directory counts images in 16 bits
constexpr std::size_t kIconDirSize = 6;
constexpr std::size_t kIconDirEntrySize = 16;

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--output" && i + 1 < argc) {
      options.output = argv[++i];
    } else if (argument.starts_with("--")) {
      return std::nullopt;
    } else {
      options.images.emplace_back(argument);
    }
  }
  if (options.output.empty() || options.images.empty() || options.images.size() > kMaxImages) {
    return std::nullopt;
  }
  return options;
}

std::optional<Bytes> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    return std::nullopt;
  }
  return bytes;
}

std::uint32_t read_big_endian_32(const Bytes& bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

// The first chunk of a PNG is IHDR: width, height, bit depth, colour type.
std::variant<PngImage, std::string> read_png(const fs::path& path) {
  auto bytes = read_file(path);
  if (!bytes) {
    return "cannot read " + path.string();
  }
  constexpr std::size_t kIhdrEnd = 8 + 8 + 13;
  if (bytes->size() < kIhdrEnd ||
      !std::equal(kPngSignature.begin(), kPngSignature.end(), bytes->begin())) {
    return path.string() + " is not a PNG image";
  }
  if (read_big_endian_32(*bytes, 8) != 13 ||
      std::string(bytes->begin() + 12, bytes->begin() + 16) != "IHDR") {
    return path.string() + " has no PNG header chunk";
  }
  const std::uint32_t width = read_big_endian_32(*bytes, 16);
  const std::uint32_t height = read_big_endian_32(*bytes, 20);
  if (width != height || width == 0 || width > kMaxIconSize) {
    return path.string() + " is not square or not 1 to 256 pixels";
  }
  if ((*bytes)[24] != 8 || (*bytes)[25] != kPngColourTypeRgba) {
    return path.string() + " is not 8-bit RGBA (32-bit colour)";
  }
  return PngImage{width, std::move(*bytes)};
}

void put_16(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xff));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xff));
}

void put_32(Bytes& out, std::uint32_t value) {
  put_16(out, value & 0xffff);
  put_16(out, value >> 16);
}

// ICONDIR, one ICONDIRENTRY per image, then the PNG files back to back.
Bytes assemble_ico(const std::vector<PngImage>& images) {
  Bytes out;
  put_16(out, 0);  // reserved
  put_16(out, 1);  // resource type: icon
  put_16(out, static_cast<std::uint32_t>(images.size()));
  auto offset = static_cast<std::uint32_t>(kIconDirSize + kIconDirEntrySize * images.size());
  for (const auto& image : images) {
    const std::uint8_t size_byte =
        image.size == kMaxIconSize ? 0 : static_cast<std::uint8_t>(image.size);
    out.push_back(size_byte);  // width
    out.push_back(size_byte);  // height
    out.push_back(0);          // palette colours: none
    out.push_back(0);          // reserved
    put_16(out, 1);            // colour planes
    put_16(out, 32);           // bits per pixel
    const auto length = static_cast<std::uint32_t>(image.bytes.size());
    put_32(out, length);
    put_32(out, offset);
    offset += length;
  }
  for (const auto& image : images) {
    out.insert(out.end(), image.bytes.begin(), image.bytes.end());
  }
  return out;
}

// Written beside the target and renamed, so a failed run never leaves a partial icon behind.
std::optional<std::string> write_file(const fs::path& path, const Bytes& bytes) {
  fs::path partial = path;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::error_code ignored;
      fs::remove(partial, ignored);
      return "cannot write " + partial.string();
    }
  }
  std::error_code error;
  fs::rename(partial, path, error);
  if (error) {
    fs::remove(partial, error);
    return "cannot write " + path.string();
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse_options(argc, argv);
  if (!options) {
    std::cerr << "usage: make-ico --output FILE.ico IMAGE.png...\n";
    return 2;
  }
  std::vector<PngImage> images;
  for (const auto& path : options->images) {
    auto image = read_png(path);
    if (auto* problem = std::get_if<std::string>(&image)) {
      std::cerr << "make-ico: " << *problem << '\n';
      return 1;
    }
    images.push_back(std::move(std::get<PngImage>(image)));
  }
  if (auto problem = write_file(options->output, assemble_ico(images))) {
    std::cerr << "make-ico: " << *problem << '\n';
    return 1;
  }
  return 0;
}
