/*
 * Renders a JSON tree as compact text by appending to a string the caller owns, so nested values
 * share one buffer and text already in it stays. append_json walks the tree recursively and passes
 * strings and object keys to append_json_string and doubles to append_json_double, which lays out
 * the digits that shortest_digits finds. The to_json functions start from an empty string and
 * return it. Nothing is kept between calls.
 */
#include "json/json_writer.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "json/utf8_lossy.hpp"

namespace vexo {
namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";

template <class Integer>
void append_integer(std::string& out, Integer value) {
  // A 64-bit integer takes at most 20 characters, sign included, so to_chars cannot run out of
  // room and its error code needs no check.
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), result.ptr);
}

// Splits a finite, non-negative double into its shortest round-trip decimal digits and the
// position of the decimal point relative to them: value = 0.DIGITS x 10^point.
struct DecimalDigits {
  std::string digits;
  int point = 0;
};

DecimalDigits shortest_digits(double magnitude) {
  // to_chars in scientific form without a precision gives the shortest round-trip digits,
  // e.g. "1.2345e+16".
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                    std::chars_format::scientific);
  const std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
  const std::size_t e = text.find('e');
  DecimalDigits out;
  for (char c : text.substr(0, e)) {
    if (c != '.') {
      out.digits.push_back(c);
    }
  }
  int exponent = 0;
  const std::string_view exponent_text = text.substr(e + 1);
  const char* first = exponent_text.data();
  // from_chars accepts a minus sign but no plus; left in place, the '+' of "e+16" would stop the
  // parse and leave the exponent 0.
  if (*first == '+') {
    ++first;
  }
  std::from_chars(first, exponent_text.data() + exponent_text.size(), exponent);
  // Scientific form has one digit before the point, 0.DIGITS has none, hence the extra one:
  // 1.2345e+16 gives digits "12345" and point 17.
  out.point = exponent + 1;
  return out;
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  out.push_back('"');
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test for control
    // characters below, so the comparison uses the unsigned value.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out.push_back(kHexDigits[byte >> 4]);
          out.push_back(kHexDigits[byte & 0x0f]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

void append_json_double(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // signbit also sees the sign of negative zero, which a comparison with 0 would miss; -0.0 is
  // written as "-0.0".
  if (std::signbit(value)) {
    out.push_back('-');
  }
  const DecimalDigits d = shortest_digits(std::fabs(value));
  const int length = static_cast<int>(d.digits.size());
  if (d.digits == "0") {
    out += "0.0";
  } else if (d.point >= length && d.point <= 16) {
    // Whole number: digits, zeros up to the point, one decimal place.
    out += d.digits;
    // 1200 has digits "12" and point 4, so two zeros follow: "1200.0".
    out.append(static_cast<std::size_t>(d.point - length), '0');
    out += ".0";
  } else if (d.point > 0 && d.point <= 16) {
    // The point falls inside the digits: 12.5 has digits "125" and point 2.
    out.append(d.digits, 0, static_cast<std::size_t>(d.point));
    out.push_back('.');
    out.append(d.digits, static_cast<std::size_t>(d.point));
  } else if (d.point > -5 && d.point <= 0) {
    out += "0.";
    // 0.00012 has digits "12" and point -3, so three zeros come first. The smallest point accepted
    // here is -4, which is 0.00001.
    out.append(static_cast<std::size_t>(-d.point), '0');
    out += d.digits;
  } else {
    out.push_back(d.digits[0]);
    if (length > 1) {
      out.push_back('.');
      out.append(d.digits, 1);
    }
    out.push_back('e');
    // Undoes the shift made in shortest_digits. Writing the exponent as a plain integer leaves out
    // to_chars' plus sign and zero padding: point -6 gives "e-7", point 17 gives "e16".
    append_integer(out, d.point - 1);
  }
}

void append_json(std::string& out, const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::boolean:
      out += value.get<bool>() ? "true" : "false";
      break;
    case Type::number_integer:
      append_integer(out, value.get<std::int64_t>());
      break;
    // Kept apart from the signed case because values above the int64 maximum would come out
    // negative there.
    case Type::number_unsigned:
      append_integer(out, value.get<std::uint64_t>());
      break;
    case Type::number_float:
      append_json_double(out, value.get<double>());
      break;
    case Type::string:
      append_json_string(out, value.get_ref<const std::string&>());
      break;
    case Type::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& element : value) {
        if (!first) {
          out.push_back(',');
        }
        first = false;
        append_json(out, element);
      }
      out.push_back(']');
      break;
    }
    case Type::object: {
      out.push_back('{');
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) {
          out.push_back(',');
        }
        first = false;
        append_json_string(out, key);
        out.push_back(':');
        append_json(out, member);
      }
      out.push_back('}');
      break;
    }
    case Type::null:
    case Type::binary:
    case Type::discarded:
      // Binary and discarded values have no JSON form; null keeps the enclosing array or object
      // well-formed.
      out += "null";
      break;
  }
}

std::string to_json_text(const nlohmann::json& value) {
  std::string out;
  append_json(out, value);
  return out;
}

std::string to_json_string(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

std::string to_json_string_lossy(std::string_view bytes) {
  // Replacement comes before quoting because append_json_string copies ill-formed bytes through;
  // the bytes of U+FFFD are all above 0x7F, so escaping leaves them alone.
  return to_json_string(utf8_lossy(bytes));
}

}  // namespace vexo
