// embed-assets --input DIST --output FILE.cpp [--namespace NS]
//
// Compresses every file below DIST with Brotli (quality 11, window 22) into a C++ source that
// defines NS::embedded_assets() (key "/relative/path" to the compressed bytes) and
// NS::embedded_script_hash() (the page script's SHA-256 as "'sha256-BASE64'").
#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Options {
  fs::path input;
  fs::path output;
  std::string name_space = "vexo::shell";
};

struct Asset {
  std::string key;
  std::string bytes;
};

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--input") {
      options.input = argv[i + 1];
    } else if (flag == "--output") {
      options.output = argv[i + 1];
    } else if (flag == "--namespace") {
      options.name_space = argv[i + 1];
    } else {
      return std::nullopt;
    }
  }
  if (argc % 2 == 0 || options.input.empty() || options.output.empty()) {
    return std::nullopt;
  }
  return options;
}

std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::optional<std::string> brotli_compress(const std::string& bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
  std::size_t out_size = out.size();
  if (!BrotliEncoderCompress(11, 22, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &out_size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    return std::nullopt;
  }
  out.resize(out_size);
  return out;
}

std::string sha256_source(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  unsigned char base64[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
  EVP_EncodeBlock(base64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(base64)) + "'";
}

// The page script: the build's entry chunk "assets/index-HASH.js", else the first script found.
const Asset* page_script(const std::vector<Asset>& assets) {
  const Asset* first_script = nullptr;
  for (const Asset& asset : assets) {
    if (!asset.key.ends_with(".js")) {
      continue;
    }
    if (asset.key.starts_with("/assets/index-")) {
      return &asset;
    }
    if (first_script == nullptr) {
      first_script = &asset;
    }
  }
  return first_script;
}

// A C++ string literal that reads back as `text` byte for byte. Only letters, digits and plain
// punctuation are copied; every other byte (quotes, backslashes, '?' of a trigraph, control and
// non-ASCII bytes) becomes a three-digit octal escape, which no following character can extend.
// The literal is one line of printable ASCII, so it is also safe inside a line comment.
std::string cpp_string(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\' && c != '?') {
      out.push_back(c);
    } else {
      out.push_back('\\');
      out.push_back(static_cast<char>('0' + (byte >> 6)));
      out.push_back(static_cast<char>('0' + ((byte >> 3) & 7)));
      out.push_back(static_cast<char>('0' + (byte & 7)));
    }
  }
  return out + "\"";
}

void write_bytes(std::ostream& out, const std::string& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    out << "0x" << kHex[b >> 4] << kHex[b & 0x0f] << ',' << (i % 20 == 19 ? '\n' : ' ');
  }
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse_options(argc, argv);
  if (!options) {
    std::cerr << "usage: embed-assets --input DIST --output FILE.cpp [--namespace NS]\n";
    return 2;
  }
  std::error_code error;
  std::vector<Asset> assets;
  for (auto it = fs::recursive_directory_iterator(options->input, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_regular_file()) {
      continue;
    }
    auto bytes = read_file(it->path());
    if (!bytes) {
      std::cerr << "embed-assets: cannot read " << it->path() << "\n";
      return 1;
    }
    const std::string key = "/" + it->path().lexically_relative(options->input).generic_string();
    assets.push_back({key, std::move(*bytes)});
  }
  if (error) {
    std::cerr << "embed-assets: cannot list " << options->input << ": " << error.message() << "\n";
    return 1;
  }
  std::sort(assets.begin(), assets.end(),
            [](const Asset& a, const Asset& b) { return a.key < b.key; });
  if (std::none_of(assets.begin(), assets.end(),
                   [](const Asset& a) { return a.key == "/index.html"; })) {
    std::cerr << "embed-assets: " << options->input << " holds no index.html\n";
    return 1;
  }
  const Asset* script = page_script(assets);

  std::ostringstream out;
  out << "// Generated by embed-assets from the page build; do not edit.\n"
      << "#include \"shell/asset_table.hpp\"\n#include <string_view>\n\n"
      << "namespace " << options->name_space << " {\nnamespace {\n\n";
  for (std::size_t i = 0; i < assets.size(); ++i) {
    const auto compressed = brotli_compress(assets[i].bytes);
    if (!compressed) {
      std::cerr << "embed-assets: Brotli failed on " << assets[i].key << "\n";
      return 1;
    }
    out << "// " << cpp_string(assets[i].key) << ": " << assets[i].bytes.size() << " bytes\n"
        << "constexpr unsigned char kAsset" << i << "[] = {\n";
    write_bytes(out, *compressed);
    out << "};\n\n";
  }
  out << "constexpr ::vexo::shell::AssetEntry kEntries[] = {\n";
  for (std::size_t i = 0; i < assets.size(); ++i) {
    out << "    {" << cpp_string(assets[i].key) << ", kAsset" << i << ", sizeof kAsset" << i
        << "},\n";
  }
  out << "};\n\n}  // namespace\n\n"
      << "::vexo::shell::AssetTable embedded_assets() { return {kEntries}; }\n\n"
      << "std::string_view embedded_script_hash() { return "
      << cpp_string(script != nullptr ? sha256_source(script->bytes) : "") << "; }\n\n"
      << "}  // namespace " << options->name_space << "\n";

  std::ofstream file(options->output, std::ios::binary | std::ios::trunc);
  file << out.str();
  if (!file.flush()) {
    std::cerr << "embed-assets: cannot write " << options->output << "\n";
    return 1;
  }
  return 0;
}
