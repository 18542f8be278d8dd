// Which proxy variable counts and whether it carries a login: the two facts the exchange's
// answer to a proxy's 407 rests on. The answers themselves, against real proxies, are in
// tests/proxy-login; against the test proxy, in proxy_test.cpp.

#include "service/proxy_login.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "scoped_environment.hpp"

namespace vexo {
namespace {

struct LoginCase {
  const char* name;
  const char* proxy;
  bool login;
};

[[maybe_unused]] void PrintTo(const LoginCase& c, std::ostream* os) {
  *os << c.name;
}

class CarriesLogin : public ::testing::TestWithParam<LoginCase> {};

TEST_P(CarriesLogin, OnlyAUserNameInTheUserInfoIsALogin) {
  EXPECT_EQ(carries_login(GetParam().proxy), GetParam().login) << GetParam().proxy;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, CarriesLogin,
    ::testing::Values(LoginCase{"NoUserInfo", "http://proxy.example:3128", false},
                      LoginCase{"UserAndPassword", "http://user:secret@proxy.example:3128", true},
                      LoginCase{"WithoutScheme", "user:secret@proxy.example:3128", true},
                      LoginCase{"UserOnly", "http://user@proxy.example", true},
                      LoginCase{"DomainUser", "http://CORP%5Cuser:secret@proxy.example", true},
                      LoginCase{"EncodedAtInPassword", "http://user:p%40ss@proxy.example", true},
                      LoginCase{"PasswordWithoutUser", "http://:secret@proxy.example", false},
                      LoginCase{"EmptyUserInfo", "http://@proxy.example", false},
                      LoginCase{"AtInThePathOnly", "http://proxy.example:3128/a@b", false},
                      LoginCase{"AtInTheQueryOnly", "proxy.example?a@b", false},
                      LoginCase{"Empty", "", false}),
    [](const auto& test) { return std::string(test.param.name); });

constexpr const char* kProxyVariables[] = {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};

struct VariableCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> variables;
  std::optional<std::string> taken;
};

[[maybe_unused]] void PrintTo(const VariableCase& c, std::ostream* os) {
  *os << c.name;
}

class ProxyVariable : public ::testing::TestWithParam<VariableCase> {
 protected:
  testing::ScopedEnvironment environment_;
};

TEST_P(ProxyVariable, IsTheOneLibcurlTakesForAnHttpsAddress) {
  for (const char* name : kProxyVariables) {
    ASSERT_TRUE(environment_.unset(name)) << name;
  }
  for (const auto& [name, value] : GetParam().variables) {
    ASSERT_TRUE(environment_.set(name, value)) << name;
  }
  EXPECT_EQ(https_proxy_variable(), GetParam().taken);
}

std::vector<VariableCase> variable_cases() {
  std::vector<VariableCase> cases = {
      {"None", {}, std::nullopt},
      {"UpperHttps", {{"HTTPS_PROXY", "http://a:1"}}, "http://a:1"},
      {"LowerAll", {{"all_proxy", "http://b:2"}}, "http://b:2"},
      {"UpperAll", {{"ALL_PROXY", "http://b:2"}}, "http://b:2"},
      {"HttpsBeforeAll",
       {{"ALL_PROXY", "http://b:2"}, {"HTTPS_PROXY", "http://u:p@a:1"}},
       "http://u:p@a:1"},
  };
#ifndef _WIN32
  // Windows' variable names ignore case: there, the two are one variable.
  cases.push_back({"LowerBeforeUpper",
                   {{"HTTPS_PROXY", "http://a:1"}, {"https_proxy", "http://u:p@c:3"}},
                   "http://u:p@c:3"});
#endif
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Variables, ProxyVariable, ::testing::ValuesIn(variable_cases()),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace vexo
