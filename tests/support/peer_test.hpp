// A test fixture with the fake service running on loopback and an endpoint that points at it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "service/service_endpoint.hpp"
#include "test_peer.hpp"

namespace vexo::testing {

class PeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    peer_ = start_peer(error);
    ASSERT_NE(peer_, nullptr) << error;
    endpoint_ = endpoint_for(*peer_);
  }

  std::unique_ptr<FakeHttpsService> peer_;
  ServiceEndpoint endpoint_;  // base ORIGIN/api, trusting only the development CA
};

}  // namespace vexo::testing
