#include "service/service_endpoint.hpp"

#include <gtest/gtest.h>

#include <vexo/build_config.hpp>

#include "test_peer.hpp"

namespace vexo {
namespace {

std::size_t count_certificates(std::string_view pem) {
  std::size_t count = 0;
  for (std::size_t at = pem.find("-----BEGIN CERTIFICATE-----"); at != std::string_view::npos;
       at = pem.find("-----BEGIN CERTIFICATE-----", at + 1)) {
    ++count;
  }
  return count;
}

TEST(BuiltinEndpoint, IsTheBuildsBaseAddressWithThePublicRootsAndTheExtraRoot) {
  const ServiceEndpoint& endpoint = builtin_endpoint();
  EXPECT_EQ(endpoint.base, build::kServiceBase);
  EXPECT_TRUE(endpoint.base.starts_with("https://"));
  EXPECT_TRUE(endpoint.base.ends_with("/api"));
  // The Mozilla list has well over a hundred roots; the development CA comes on top.
  EXPECT_GT(count_certificates(endpoint.root_certificates_pem), 100u);
  const std::string dev_ca = testing::read_text_file(testing::dev_ca_file("ca.pem"));
  EXPECT_NE(endpoint.root_certificates_pem.find(dev_ca), std::string::npos);
}

}  // namespace
}  // namespace vexo
