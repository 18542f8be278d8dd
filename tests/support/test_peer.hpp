// Test helpers: the fake service presenting one of the development certificates, and a service
// endpoint that points at it and trusts the development CA.
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "fake_https_service.hpp"
#include "service/service_endpoint.hpp"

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

// Base address ORIGIN/api, trusting only the development CA.
inline ServiceEndpoint endpoint_for(const FakeHttpsService& peer) {
  return ServiceEndpoint{peer.origin() + "/api", read_text_file(dev_ca_file("ca.pem"))};
}

// A base address whose connections are refused: its port is held, bound but not listening, for
// the whole test process, so no other process can start listening there.
std::string unreachable_base();

}  // namespace vexo::testing
