#include "shell/win/web_view/resource_answer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "../brotli_helpers.hpp"
#include "app_config.hpp"
#include "shell/win/web_view/private_origin.hpp"

namespace vexo::shell::win {
namespace {

using testing::TestTable;

const std::string kDocument = "<!doctype html><title>doc</title>";
const std::string kScript = "console.log('page');";

TEST(PrivateOrigin, IsTheHttpFormOfTheConfiguredOrigin) {
  EXPECT_EQ(http_form_of_origin(config::kAppConfig.security), "http://vexo.localhost");
  EXPECT_EQ(resource_filter_pattern("http://vexo.localhost"), "http://vexo.localhost/*");
  // Derived, not fixed: another scheme or host gives another origin.
  EXPECT_EQ(
      http_form_of_origin(
          {.scheme = "app", .origin = "app://example.invalid/", .content_security_policy = false}),
      "http://app.example.invalid");
}

struct Case {
  std::string address;
  std::string body;
  std::wstring content_type;
};

class ResourceAnswerTest : public ::testing::TestWithParam<Case> {};

TEST_P(ResourceAnswerTest, AnswersEveryAddressOfTheOriginWithAFile) {
  TestTable table;
  table.add("/index.html", kDocument).add("/assets/app.js", kScript).add("/icon.svg", "<svg/>");
  const ResourceAnswer answer =
      answer_resource_request(table.table(), GetParam().address, "http://vexo.localhost");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.reason, L"OK");
  EXPECT_EQ(answer.body, GetParam().body);
  // Exactly these two headers: no Content-Security-Policy, nothing else.
  EXPECT_EQ(answer.headers, L"Content-Type: " + GetParam().content_type +
                                L"\r\nAccess-Control-Allow-Origin: http://vexo.localhost");
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ResourceAnswerTest,
    ::testing::Values(Case{"http://vexo.localhost", kDocument, L"text/html"},
                      Case{"http://vexo.localhost/", kDocument, L"text/html"},
                      Case{"http://vexo.localhost/?x=1#top", kDocument, L"text/html"},
                      Case{"http://vexo.localhost/index.html?x=1#top", kDocument, L"text/html"},
                      Case{"http://vexo.localhost/assets/app.js", kScript, L"text/javascript"},
                      Case{"http://vexo.localhost/assets/app%2Ejs", kScript, L"text/javascript"},
                      Case{"http://vexo.localhost/icon.svg", "<svg/>", L"image/svg+xml"},
                      Case{"http://vexo.localhost/settings", kDocument, L"text/html"},
                      Case{"http://vexo.localhost/INDEX.HTML", kDocument, L"text/html"},
                      Case{"http://vexo.localhost/missing.json", kDocument, L"application/json"}),
    [](const auto& test) { return std::to_string(test.index); });

TEST(ResourceAnswer, MissingDocumentIsAServerErrorInPlainText) {
  TestTable table;
  table.add_stored("/index.html", "not a brotli stream");
  const ResourceAnswer answer = answer_resource_request(
      table.table(), "http://vexo.localhost/a%20b", "http://vexo.localhost");
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.reason, L"Internal Server Error");
  EXPECT_EQ(answer.headers,
            L"Content-Type: text/plain\r\nAccess-Control-Allow-Origin: http://vexo.localhost");
  EXPECT_EQ(answer.body, "asset not found: /a b");
}

TEST(ResourceAnswer, KeepsBinaryBodiesWhole) {
  const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11);
  TestTable table;
  table.add("/index.html", kDocument).add("/logo.png", png);
  const ResourceAnswer answer = answer_resource_request(
      table.table(), "http://vexo.localhost/logo.png", "http://vexo.localhost");
  EXPECT_EQ(answer.body, png);
}

}  // namespace
}  // namespace vexo::shell::win
