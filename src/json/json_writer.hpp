// Compact JSON text as the program sends it: to the service and back to the page.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vexo {

// A JSON string. Only '"', '\' and U+0000..U+001F are escaped (\b \t \n \f \r, else \u00xx in
// lowercase hex); everything else, non-ASCII text included, is copied as it is.
void append_json_string(std::string& out, std::string_view text);

// The shortest text that reads back as the same double. Whole values keep one decimal place
// (12.0); magnitudes from 1e16 up and below 1e-5 use exponent form (1e16, 1.5e-7).
// Non-finite values have no JSON form and are written as null.
void append_json_double(std::string& out, double value);

// A tree without any whitespace; object members in the tree's (ascending key) order.
void append_json(std::string& out, const nlohmann::json& value);

std::string to_json_text(const nlohmann::json& value);
std::string to_json_string(std::string_view text);

// As to_json_string, for bytes that need not be UTF-8 (names the page or the desktop supplied):
// each ill-formed sequence becomes U+FFFD first, as utf8_lossy does, so the result is always
// valid JSON text.
std::string to_json_string_lossy(std::string_view bytes);

}  // namespace vexo
