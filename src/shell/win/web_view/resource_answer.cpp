/*
 * Looks up the page file's response and reshapes it, widening the header text and moving the body
 * over as unchanged bytes.
 */
#include "shell/win/web_view/resource_answer.hpp"

#include <utility>

#include "shell/win/com/wide_text.hpp"

namespace vexo::shell::win {
namespace {

std::wstring reason_phrase(int status) {
  switch (status) {
    case 200:
      return L"OK";
    case 500:
      return L"Internal Server Error";
    // Any other status goes out with an empty phrase.
    default:
      return L"";
  }
}

}  // namespace

ResourceAnswer to_resource_answer(AssetResponse response) {
  ResourceAnswer answer;
  answer.status = response.status;
  answer.reason = reason_phrase(response.status);
  for (const auto& [name, value] : response.headers) {
    // The break goes before each header but the first, so the block never ends in one: "A: 1\r\nB:
    // 2".
    if (!answer.headers.empty()) {
      answer.headers += L"\r\n";
    }
    answer.headers += widen(name) + L": " + widen(value);
  }
  answer.body = std::move(response.body);
  return answer;
}

ResourceAnswer answer_resource_request(AssetTable table, std::string_view address,
                                       std::string_view http_origin) {
  return to_resource_answer(answer_asset_request(table, address, http_origin));
}

}  // namespace vexo::shell::win
