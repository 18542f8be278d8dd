#include "shell/bridge/script.hpp"

#include <gtest/gtest.h>

namespace vexo::shell {
namespace {

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

TEST(BridgeScript, HoldsTheKeyOnceAndPostsThroughTheBackendsTransport) {
  const std::string key = "0123456789abcdef0123456789abcdef";
  const std::string script = bridge_script(key, "  const post = window.transports[HANDLER].post;");
  EXPECT_EQ(count(script, "'" + key + "'"), 1u);
  EXPECT_EQ(count(script, "const post = window.transports['vexo'].post;"), 1u);
  EXPECT_EQ(count(script, "KEY"), 0u);
  EXPECT_EQ(count(script, "HANDLER"), 0u);
  EXPECT_EQ(count(script, "TRANSPORT"), 0u);
  EXPECT_NE(script.find("__VEXO__"), std::string::npos);
}

}  // namespace
}  // namespace vexo::shell
