/*
 * Checks how a base address yields its port, and how an argument list becomes settings, a help
 * request or a refusal text. The parser tests tell these outcomes apart by the alternative the
 * variant holds. Accepted options are compared value by value, while a refusal needs just some
 * non-empty reason, so its wording can change without breaking a test.
 */
#include "command_line.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vexo::plan {
namespace {

// Without an explicit port the https default 443 applies, also after a bracketed IPv6 host, whose
// own colons must not be taken for the port separator. Port 0, a port above 65535 and plain http
// give no value.
TEST(PortOfBase, ReadsThePortOfAnHttpsBase) {
  EXPECT_EQ(PortOfBase("https://127.0.0.1:47380/api"), 47380);
  EXPECT_EQ(PortOfBase("https://plans.example/api"), 443);
  EXPECT_EQ(PortOfBase("https://[::1]/api"), 443);
  EXPECT_EQ(PortOfBase("https://[::1]:8443/api"), 8443);
  EXPECT_EQ(PortOfBase("https://host:0/api"), std::nullopt);
  EXPECT_EQ(PortOfBase("https://host:99999/api"), std::nullopt);
  EXPECT_EQ(PortOfBase("http://host:80/api"), std::nullopt);
}

// Takes a vector so that the cases can pass braced lists. The list starts with the first option,
// without a program name.
std::variant<ServiceSettings, HelpRequested, std::string> Parse(
    std::vector<std::string_view> arguments) {
  return ParseCommandLine(arguments);
}

TEST(ParseCommandLine, DefaultsComeFromTheBuild) {
  auto parsed = Parse({});
  ASSERT_TRUE(std::holds_alternative<ServiceSettings>(parsed));
  const ServiceSettings& settings = std::get<ServiceSettings>(parsed);
  EXPECT_GT(settings.https_port, 0);
  EXPECT_GT(settings.pdf_port, 0);
  EXPECT_NE(settings.https_port, settings.pdf_port);
  EXPECT_TRUE(settings.cert_path.ends_with("dev-ca/server.pem"));
  EXPECT_TRUE(settings.key_path.ends_with("dev-ca/server.key"));
  EXPECT_EQ(settings.latest_version, build::kVersion);
  EXPECT_EQ(settings.plan_delay.count(), 0);
}

TEST(ParseCommandLine, ReadsEveryOption) {
  auto parsed = Parse({"--port", "0", "--pdf-port", "8081", "--cert", "c.pem", "--key", "k.pem",
                       "--latest", "1.1.0", "--plan-delay-ms", "2500"});
  ASSERT_TRUE(std::holds_alternative<ServiceSettings>(parsed));
  const ServiceSettings& settings = std::get<ServiceSettings>(parsed);
  // Port 0 is accepted here, although PortOfBase refuses it in an address.
  EXPECT_EQ(settings.https_port, 0);
  EXPECT_EQ(settings.pdf_port, 8081);
  EXPECT_EQ(settings.cert_path, "c.pem");
  EXPECT_EQ(settings.key_path, "k.pem");
  EXPECT_EQ(settings.latest_version, "1.1.0");
  EXPECT_EQ(settings.plan_delay.count(), 2500);
  EXPECT_TRUE(std::holds_alternative<HelpRequested>(Parse({"--help"})));
}

TEST(ParseCommandLine, RefusesBadOptionsWithAReason) {
  // 65536 is one above the highest port, and "80x" starts with a valid number but has a trailing
  // letter. In the last row each port is valid alone; the pair is refused because both are 9000.
  for (const auto& arguments : std::vector<std::vector<std::string_view>>{
           {"--port"},
           {"--port", "-1"},
           {"--port", "65536"},
           {"--port", "80x"},
           {"--pdf-port", ""},
           {"--plan-delay-ms", "-5"},
           {"--plan-delay-ms", "99999999"},
           {"--latest", ""},
           {"--bind", "0.0.0.0"},
           {"--port", "9000", "--pdf-port", "9000"},
       }) {
    auto parsed = Parse(arguments);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << arguments[0];
    EXPECT_FALSE(std::get<std::string>(parsed).empty());
  }
}

}  // namespace
}  // namespace vexo::plan
