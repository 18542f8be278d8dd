// The answer to one WebResourceRequested event, in the pieces that CreateWebResourceResponse
// takes: status code, reason phrase and the headers as one block of "Name: value" lines.
#pragma once

#include <string>
#include <string_view>

#include "shell/page_files/asset_request.hpp"
#include "shell/page_files/asset_table.hpp"

namespace vexo::shell::win {

struct ResourceAnswer {
  int status = 0;
  std::wstring reason;   // "OK", "Internal Server Error"
  std::wstring headers;  // "Content-Type: text/html\r\nAccess-Control-Allow-Origin: …"
  std::string body;
};

// The page file for `address` (a full address under `http_origin`), answered as every backend
// answers it, with `http_origin` as the allowed origin.
ResourceAnswer answer_resource_request(AssetTable table, std::string_view address,
                                       std::string_view http_origin);

// The same pieces for an answer made elsewhere.
ResourceAnswer to_resource_answer(AssetResponse response);

}  // namespace vexo::shell::win
