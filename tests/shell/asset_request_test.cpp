/*
 * Checks how a page address becomes a response from a table of brotli-compressed files. The
 * origin, query and fragment are cut off, the path is decoded, and the lookup falls back to
 * /index.html when no file matches or its body does not decompress. TestTable's add compresses a
 * body, while add_stored keeps the bytes as given, which is how damaged entries are made. The
 * parameterised cases and the failure tests run answer_asset_request as a whole; the last tests
 * take load_asset, percent_decode and request_path alone.
 */
#include "shell/page_files/asset_request.hpp"

#include <gtest/gtest.h>

#include <string>

#include "brotli_helpers.hpp"

namespace vexo::shell {
namespace {

using testing::TestTable;

// Handed to each answer_asset_request call and expected back as the Access-Control-Allow-Origin
// value.
constexpr std::string_view kOrigin = "vexo://localhost";
const std::string kDocument = "<!doctype html><title>doc</title>";
const std::string kScript = "console.log('page');";
// The eight signature bytes are enough to be recognised as a PNG; the rest is filler, not a valid
// image.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";

// /about.html and /docs/index.html exist to be reached without their endings. /broken.js is
// present but cannot be decompressed, so it tests a failure after a successful lookup, unlike a
// missing key.
TestTable page_table() {
  TestTable table;
  table.add("/index.html", kDocument)
      .add("/assets/app.js", kScript)
      .add("/about.html", "<p>about</p>")
      .add("/docs/index.html", "<p>docs</p>")
      .add("/icon.svg", "<svg/>")
      .add("/with space.txt", "spaced")
      .add("/中文.json", "{}")
      .add("/Readme", kPng)
      .add_stored("/broken.js", "not a brotli stream");
  return table;
}

// The expected type is checked twice, in the response's own field and in its Content-Type header.
struct Case {
  std::string address;
  std::string body;
  std::string content_type;
};

class AssetRequestTest : public ::testing::TestWithParam<Case> {};

TEST_P(AssetRequestTest, AnswersWithTheFileOrTheDocument) {
  const TestTable table = page_table();
  const Case& c = GetParam();
  const AssetResponse response = answer_asset_request(table.table(), c.address, kOrigin);
  // The document standing in for an unknown path is also a 200, so the page can handle addresses
  // such as /settings itself.
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, c.body);
  EXPECT_EQ(response.content_type, c.content_type);
  // ASSERT stops the test here, because the checks below index both headers; they also fix the
  // order of the two.
  ASSERT_EQ(response.headers.size(), 2u);
  EXPECT_EQ(response.headers[0],
            (std::pair<std::string, std::string>{"Content-Type", c.content_type}));
  EXPECT_EQ(response.headers[1], (std::pair<std::string, std::string>{"Access-Control-Allow-Origin",
                                                                      "vexo://localhost"}));
}

// Body and type are chosen separately: /Assets/App.js matches no key and gets the document's body,
// yet keeps text/javascript from its extension. /docs is reached through /docs/index.html, while
// /docs/ with its slash gets the main document. The escapes %E4%B8%AD%E6%96%87 are the six UTF-8
// bytes of the key's two characters, so the lookup has to compare decoded bytes.
INSTANTIATE_TEST_SUITE_P(
    Fallbacks, AssetRequestTest,
    ::testing::Values(
        // The origin itself names the document, with or without a slash, query or fragment.
        Case{"vexo://localhost", kDocument, "text/html"},
        Case{"vexo://localhost/", kDocument, "text/html"},
        Case{"vexo://localhost?x=1#top", kDocument, "text/html"},
        Case{"vexo://localhost/index.html?x=1#top", kDocument, "text/html"},
        Case{"vexo://localhost/assets/app.js", kScript, "text/javascript"},
        Case{"vexo://localhost/assets/app.js?v=2#frag", kScript, "text/javascript"},
        Case{"vexo://localhost/icon.svg", "<svg/>", "image/svg+xml"},
        // PATH.html, then PATH/index.html.
        Case{"vexo://localhost/about", "<p>about</p>", "text/html"},
        Case{"vexo://localhost/docs", "<p>docs</p>", "text/html"},
        // Names of no file get the document, typed text/html ...
        Case{"vexo://localhost/settings", kDocument, "text/html"},
        Case{"vexo://localhost/no/such/file", kDocument, "text/html"},
        Case{"vexo://localhost/docs/", kDocument, "text/html"},
        // ... or by the requested name's extension when it names a type.
        Case{"vexo://localhost/missing.svg", kDocument, "image/svg+xml"},
        Case{"vexo://localhost/missing.json", kDocument, "application/json"},
        Case{"vexo://localhost/missing.unknownext", kDocument, "text/html"},
        // Keys are case-sensitive: capitals fall through to the document.
        Case{"vexo://localhost/INDEX.HTML", kDocument, "text/html"},
        Case{"vexo://localhost/Assets/App.js", kDocument, "text/javascript"},
        Case{"vexo://localhost/about.HTML", kDocument, "text/html"},
        // Percent-decoding happens before the lookup.
        Case{"vexo://localhost/with%20space.txt", "spaced", "text/plain"},
        Case{"vexo://localhost/assets/app%2Ejs", kScript, "text/javascript"},
        Case{"vexo://localhost/%E4%B8%AD%E6%96%87.json", "{}", "application/json"},
        Case{"vexo://localhost/%69ndex.html", kDocument, "text/html"},
        // A file without an extension is typed by its leading bytes.
        Case{"vexo://localhost/Readme", kPng, "image/png"},
        // A body that does not decompress counts as not found.
        Case{"vexo://localhost/broken.js", kDocument, "text/javascript"}));

// Each case owns its table, which therefore lives through both requests made with it.
struct FailureCase {
  std::string name;
  TestTable table;
};

// With the document unusable there is nothing left to fall back to, so the answer is a plain-text
// 500 that names the path.
TEST(AssetRequestFailure, MissingOrDamagedDocumentGives500) {
  std::vector<FailureCase> cases;
  cases.push_back({"no document", TestTable().add("/assets/app.js", kScript)});
  cases.push_back({"not brotli", TestTable().add_stored("/index.html", "<html>plain</html>")});
  // A valid stream is the starting point for two kinds of damage: its first five bytes alone, and
  // the whole of it with two bytes too many. The second decodes to the full document, so it fails
  // only if input left over after the end counts as an error.
  const std::string whole = testing::brotli(kDocument);
  cases.push_back({"truncated", TestTable().add_stored("/index.html", whole.substr(0, 5))});
  cases.push_back({"trailing bytes", TestTable().add_stored("/index.html", whole + "xx")});
  // Zero stored bytes are not a brotli stream, so this is a damaged document and not an empty
  // page.
  cases.push_back({"empty", TestTable().add_stored("/index.html", "")});
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const AssetResponse response =
        answer_asset_request(c.table.table(), "vexo://localhost/settings?a=b", kOrigin);
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.content_type, "text/plain");
    EXPECT_EQ(response.body, "asset not found: /settings");
    // The root is reported under the document's name, while the request above is reported under
    // its own path, without the query.
    const AssetResponse root = answer_asset_request(c.table.table(), "vexo://localhost/", kOrigin);
    EXPECT_EQ(root.status, 500);
    EXPECT_EQ(root.body, "asset not found: /index.html");
  }
  // Other files are still served when only the document is damaged.
  const TestTable table = TestTable().add_stored("/index.html", "x").add("/assets/app.js", kScript);
  // The script is found under its own key, so the unusable document plays no part in this answer.
  EXPECT_EQ(answer_asset_request(table.table(), "vexo://localhost/assets/app.js", kOrigin).status,
            200);
}

TEST(AssetRequestHeaders, NeverContentSecurityPolicy) {
  const TestTable table = page_table();
  for (const char* address : {"vexo://localhost/", "vexo://localhost/assets/app.js",
                              "vexo://localhost/nothing", "vexo://localhost/icon.svg"}) {
    // The range-for binds a reference to a member of the returned temporary, which keeps the whole
    // response alive for the loop.
    for (const auto& [name, value] :
         answer_asset_request(table.table(), address, kOrigin).headers) {
      EXPECT_NE(name, "Content-Security-Policy") << address;
    }
  }
  // An empty table forces the 500 answer, so the failure path's headers are checked too.
  for (const auto& [name, value] :
       answer_asset_request(TestTable().table(), "vexo://localhost/", kOrigin).headers) {
    EXPECT_NE(name, "Content-Security-Policy");
  }
}

// load_asset has no fallbacks: an unknown key, a key in other capitals and an undecodable body
// each give nullopt. Asking twice must give the same bytes.
TEST(LoadAsset, DecompressesAfreshOrReportsNotFound) {
  const TestTable table = page_table();
  EXPECT_EQ(load_asset(table.table(), "/assets/app.js"), kScript);
  EXPECT_EQ(load_asset(table.table(), "/assets/app.js"), kScript);
  EXPECT_EQ(load_asset(table.table(), "/ASSETS/app.js"), std::nullopt);
  EXPECT_EQ(load_asset(table.table(), "/broken.js"), std::nullopt);
  // An empty path is simply no key here; mapping the bare origin to the document is left to
  // answer_asset_request.
  EXPECT_EQ(load_asset(table.table(), ""), std::nullopt);
  // A large body crosses the decoder's output chunks.
  const std::string large(300 * 1024, 'a');
  // 307200 equal bytes compress to very few, so the output is far larger than the input and cannot
  // be sized from it.
  EXPECT_EQ(load_asset(TestTable().add("/big.txt", large).table(), "/big.txt"), large);
}

// A percent sign without two hex digits after it stays as it is, as in "%zz", "%4" and "abc%".
// Decoding is a single pass ("100%25" gives "100%"), accepts lower-case digits and leaves "+"
// alone.
TEST(PercentDecode, DecodesValidEscapesOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"/a%20b", "/a b"}, {"%41%42", "AB"},   {"%e4%b8%ad", "中"}, {"%zz", "%zz"}, {"%4", "%4"},
      {"abc%", "abc%"},   {"100%25", "100%"}, {"a+b", "a+b"},      {"%2F", "/"},   {"", ""},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(percent_decode(input), expected) << input;
  }
}

// The cut at the first ? or # comes before decoding: "/a%3Fb" gives "/a?b", whereas decoding first
// would turn the escape into a separator and leave "/a". The bare origin gives an empty path, not
// "/", and an address without an origin is taken as a path.
TEST(RequestPath, DropsOriginQueryAndFragment) {
  const std::pair<std::string, std::string> cases[] = {
      {"vexo://localhost", ""},
      {"vexo://localhost/", "/"},
      {"vexo://localhost?x=1", ""},
      {"vexo://localhost#top", ""},
      {"vexo://localhost/a/b.js?x=%2F#y?z", "/a/b.js"},
      {"vexo://localhost/a%3Fb", "/a?b"},
      {"/plain/path?q", "/plain/path"},
  };
  for (const auto& [address, path] : cases) {
    EXPECT_EQ(request_path(address), path) << address;
  }
}

}  // namespace
}  // namespace vexo::shell
