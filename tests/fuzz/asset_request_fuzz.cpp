// Page-file requests for any address: every answer under the private origin is one of the
// table's files or the document (status 200), or, when the document itself is missing, the fixed
// 500 answer; no answer carries a content policy. Percent-decoding is checked against a plain
// reference decoder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "brotli_helpers.hpp"
#include "fuzz_checks.hpp"
#include "shell/page_files/asset_request.hpp"

namespace {

using vexo::testing::TestTable;

constexpr std::string_view kOrigin = "vexo://localhost";
const std::string kDocument = "<!doctype html><title>doc</title>";

const TestTable& page_table() {
  static const TestTable table = [] {
    TestTable built;
    built.add("/index.html", kDocument)
        .add("/assets/app.js", "console.log('page');")
        .add("/docs/index.html", "<p>docs</p>")
        .add("/about.html", "<p>about</p>")
        .add("/icon.svg", "<svg/>")
        .add("/中文.json", "{}")
        .add_stored("/broken.js", "not a brotli stream");
    return built;
  }();
  return table;
}

const TestTable& table_without_document() {
  static const TestTable table = [] {
    TestTable built;
    built.add("/assets/app.js", "console.log('page');").add_stored("/index.html", "damaged");
    return built;
  }();
  return table;
}

int hex(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

std::string reference_decode(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '%' && text.size() - i >= 3 && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
      i += 3;
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

bool is_served_body(const std::string& body) {
  return body == kDocument || body == "console.log('page');" || body == "<p>docs</p>" ||
         body == "<p>about</p>" || body == "<svg/>" || body == "{}";
}

void check_headers(const vexo::shell::AssetResponse& response) {
  for (const auto& [name, value] : response.headers) {
    vexo::fuzz::require(name != "Content-Security-Policy", "no answer carries a content policy");
  }
  vexo::fuzz::require(!response.content_type.empty(), "every answer is typed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using vexo::fuzz::require;
  const std::string_view address = vexo::fuzz::as_text(data, size);
  require(vexo::shell::percent_decode(address) == reference_decode(address),
          "percent-decoding agrees with the reference");

  const auto answer = vexo::shell::answer_asset_request(page_table().table(), address, kOrigin);
  require(answer.status == 200, "with a document every request is answered");
  require(is_served_body(answer.body), "the answer is one of the table's files");
  check_headers(answer);

  const auto missing =
      vexo::shell::answer_asset_request(table_without_document().table(), address, kOrigin);
  check_headers(missing);
  if (missing.status != 200) {
    require(missing.status == 500, "without a document the answer is 500");
    require(missing.body.starts_with("asset not found: "), "the 500 answer names the path");
  }
  return 0;
}
