// embed-roots --output FILE.cpp --mozilla-dir DIR [--extra PEM]
//
// Writes the built-in root authorities into a C++ source: every certificate of DIR/*.crt (in
// name order) and then those of the extra PEM file, each converted to DER, the DER forms
// concatenated (each is self-delimiting) and the whole compressed with Brotli (quality 11,
// window 24). The program decodes them once, when its trust store is first built.
#include <brotli/encode.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Options {
  fs::path output;
  fs::path mozilla_dir;
  fs::path extra;
};

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--output") {
      options.output = argv[i + 1];
    } else if (flag == "--mozilla-dir") {
      options.mozilla_dir = argv[i + 1];
    } else if (flag == "--extra") {
      options.extra = argv[i + 1];
    } else {
      return std::nullopt;
    }
  }
  if (argc % 2 == 0 || options.output.empty() || options.mozilla_dir.empty()) {
    return std::nullopt;
  }
  return options;
}

// The DER form of every certificate in a PEM file, in order; nothing if it holds none or
// something that is not a certificate.
std::optional<std::vector<std::string>> der_certificates(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const std::string pem = text.str();
  using BioPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;
  BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
  if (!bio) {
    return std::nullopt;
  }
  std::vector<std::string> out;
  while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
    unsigned char* der = nullptr;
    const int length = i2d_X509(certificate, &der);
    X509_free(certificate);
    if (length <= 0) {
      return std::nullopt;
    }
    out.emplace_back(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
    OPENSSL_free(der);
  }
  // The loop ends at the end of the text (no start line left) or at a fault.
  const unsigned long error = ERR_peek_last_error();
  ERR_clear_error();
  if (out.empty() || (error != 0 && ERR_GET_REASON(error) != PEM_R_NO_START_LINE)) {
    return std::nullopt;
  }
  return out;
}

std::optional<std::string> brotli_compress(const std::string& bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
  std::size_t out_size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC,
                             bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()),
                             &out_size, reinterpret_cast<std::uint8_t*>(out.data()))) {
    return std::nullopt;
  }
  out.resize(out_size);
  return out;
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
    std::cerr << "usage: embed-roots --output FILE.cpp --mozilla-dir DIR [--extra PEM]\n";
    return 2;
  }
  std::vector<fs::path> sources;
  std::error_code error;
  for (auto it = fs::directory_iterator(options->mozilla_dir, error);
       !error && it != fs::directory_iterator(); it.increment(error)) {
    if (it->is_regular_file() && it->path().extension() == ".crt") {
      sources.push_back(it->path());
    }
  }
  if (error || sources.empty()) {
    std::cerr << "embed-roots: no Mozilla root certificate in " << options->mozilla_dir
              << " (package ca-certificates)\n";
    return 1;
  }
  std::sort(sources.begin(), sources.end());
  const std::size_t mozilla_files = sources.size();
  if (!options->extra.empty()) {
    sources.push_back(options->extra);
  }

  std::string der;
  std::size_t count = 0;
  std::size_t mozilla_count = 0;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const auto certificates = der_certificates(sources[i]);
    if (!certificates) {
      std::cerr << "embed-roots: " << sources[i] << " holds no readable PEM certificate\n";
      return 1;
    }
    for (const std::string& certificate : *certificates) {
      der += certificate;
      ++count;
    }
    if (i + 1 == mozilla_files) {
      mozilla_count = count;
    }
  }
  const auto compressed = brotli_compress(der);
  if (!compressed) {
    std::cerr << "embed-roots: Brotli failed\n";
    return 1;
  }

  std::ostringstream out;
  out << "// Generated by embed-roots from the Mozilla CA list; do not edit.\n"
      << "// " << count << " certificates, " << der.size() << " bytes of DER, "
      << compressed->size() << " compressed.\n"
      << "#include \"service/builtin_roots.hpp\"\n\n"
      << "namespace vexo {\nnamespace {\n\n"
      << "constexpr unsigned char kCompressed[] = {\n";
  write_bytes(out, *compressed);
  out << "};\n\n}  // namespace\n\n"
      << "CompressedRoots builtin_roots() {\n"
      << "  return {kCompressed, " << der.size() << "u, " << count << "u, " << mozilla_count
      << "u};\n}\n\n"
      << "}  // namespace vexo\n";

  const std::string text = out.str();
  std::ofstream file(options->output, std::ios::binary | std::ios::trunc);
  file << text;
  if (!file.flush()) {
    std::cerr << "embed-roots: cannot write " << options->output << "\n";
    return 1;
  }
  return 0;
}
