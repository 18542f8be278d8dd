// Glob patterns and the opener's URL scope: the input is PATTERN NUL TEXT. The matcher agrees with
// a plain dynamic-programming reference; the scope's patterns admit exactly the addresses that
// begin with one of its scheme prefixes, and what the opener would open is one of those, written
// out in a form that reads back as itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_checks.hpp"
#include "shell/access/glob.hpp"
#include "shell/access/url_scope.hpp"

namespace {

// matches[i][j]: the first i pattern characters match the first j text characters.
bool reference_glob(std::string_view pattern, std::string_view text) {
  std::vector<std::vector<bool>> matches(pattern.size() + 1,
                                         std::vector<bool>(text.size() + 1, false));
  matches[0][0] = true;
  for (std::size_t i = 1; i <= pattern.size(); ++i) {
    for (std::size_t j = 0; j <= text.size(); ++j) {
      if (pattern[i - 1] == '*') {
        matches[i][j] = matches[i - 1][j] || (j > 0 && matches[i][j - 1]);
      } else {
        matches[i][j] = j > 0 && matches[i - 1][j - 1] && pattern[i - 1] == text[j - 1];
      }
    }
  }
  return matches[pattern.size()][text.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using vexo::fuzz::require;
  const std::string_view input = vexo::fuzz::as_text(data, size);
  const auto [pattern, text] = vexo::fuzz::split_at_nul(input);
  // The reference is quadratic; longer inputs only slow the run down without adding cases.
  if (pattern.size() * text.size() <= 1'000'000) {
    require(vexo::shell::glob_matches(pattern, text) == reference_glob(pattern, text),
            "the matcher agrees with the reference");
  }

  const bool in_scope = input.starts_with("mailto:") || input.starts_with("tel:") ||
                        input.starts_with("http://") || input.starts_with("https://");
  require(vexo::shell::url_in_opener_scope(input) == in_scope,
          "the scope admits exactly its scheme prefixes");
  require(vexo::shell::url_refused_message(input).starts_with("Not allowed to open url "),
          "the refusal says what was refused");

  if (const auto opened = vexo::shell::openable_url(input)) {
    require(in_scope, "only addresses in scope are opened");
    require(vexo::fuzz::is_valid_utf8(*opened), "the address opened is UTF-8");
    require(opened->find_first_of(" \t\r\n") == std::string::npos,
            "the address opened has no blanks");
    require(vexo::shell::openable_url(*opened) == opened,
            "the address opened reads back as itself");
  }
  return 0;
}
