// Test helpers: the fake service presenting one of the development certificates, and a service
// endpoint that points at it and trusts the development CA.
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>

#include "fake_https_service.hpp"
#include "service/service_endpoint.hpp"
#include "service/trust_store.hpp"

namespace vexo::testing {

inline std::string dev_ca_file(std::string_view name) {
  return std::string(VEXO_TEST_DEV_CA_DIR) + "/" + std::string(name);
}

inline std::string read_text_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The fake service with the certificate NAME.pem/NAME.key of the development CA folder
// (server, otherhost, selfsigned); nullptr if it cannot start, with the reason in `error`.
inline std::unique_ptr<FakeHttpsService> start_peer(std::string& error,
                                                    std::string_view certificate = "server") {
  FakeServiceOptions options;
  options.certificate_file = dev_ca_file(std::string(certificate) + ".pem");
  options.private_key_file = dev_ca_file(std::string(certificate) + ".key");
  return FakeHttpsService::start(options, error);
}

// A store trusting only the certificates of the PEM file (nullptr if it holds none).
inline std::shared_ptr<const TrustStore> roots_from_file(const std::string& path) {
  auto made = TrustStore::from_pem(read_text_file(path));
  auto* roots = std::get_if<std::shared_ptr<const TrustStore>>(&made);
  return roots != nullptr ? *roots : nullptr;
}

// The development CA alone, parsed once for the test process.
inline std::shared_ptr<const TrustStore> dev_ca_roots() {
  static const std::shared_ptr<const TrustStore> roots = roots_from_file(dev_ca_file("ca.pem"));
  return roots;
}

// Base address ORIGIN/api, trusting only the development CA.
inline ServiceEndpoint endpoint_for(const FakeHttpsService& peer) {
  return ServiceEndpoint{peer.origin() + "/api", dev_ca_roots()};
}

// The first `count` certificates of DER forms written one after the other (each a SEQUENCE
// whose length is in its header).
inline std::string first_der_certificates(std::string_view der, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t taken = 0; taken < count && at + 2 <= der.size(); ++taken) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(der[at + i]); };
    std::size_t header = 2;
    std::size_t length = byte(1);
    if (length >= 0x80) {
      const std::size_t digits = length & 0x7f;
      header += digits;
      length = 0;
      for (std::size_t i = 0; i < digits; ++i) {
        length = (length << 8) | byte(2 + i);
      }
    }
    at += header + length;
  }
  return std::string(der.substr(0, at));
}

// A base address whose connections are refused: its port is held, bound but not listening, for
// the whole test process, so no other process can start listening there.
std::string unreachable_base();

}  // namespace vexo::testing
