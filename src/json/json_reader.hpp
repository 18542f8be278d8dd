// Reads JSON text the way every part of the program needs it: exactly one value with only white
// space around it, nesting at most 128 levels, objects held in ascending key order with the last
// of duplicate keys winning, whole numbers that fit 64 bits as integers and others as doubles.
// A failure is a description that ends with " at line L column C", the 1-based line and the
// column (in bytes) where reading stopped.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "json/outcome.hpp"

namespace vexo {

inline constexpr std::size_t kMaxJsonNesting = 128;

// Watches the members of a top-level object while the text is read, so that a record decoder
// stops at the first fault, at the position where it occurred. A hook returns a Failure (its
// description without the position) to stop reading.
class TopLevelMemberChecks {
 public:
  virtual ~TopLevelMemberChecks() = default;
  // What the record is, for the description of a top-level value that is no object.
  virtual std::string_view expected() const = 0;
  // A member name has been read; its value follows.
  virtual Outcome<Done> on_name(const std::string& name) = 0;
  // A member's value has been read completely. A hook may move the value out to keep it; the
  // tree that read_json_object returns then holds null in its place.
  virtual Outcome<Done> on_value(const std::string& name, nlohmann::json& value) = 0;
  // The object's closing brace has been read.
  virtual Outcome<Done> on_end() = 0;
};

Outcome<nlohmann::json> read_json(std::string_view text);

// As read_json, and the text must be one object that passes `checks`.
Outcome<nlohmann::json> read_json_object(std::string_view text, TopLevelMemberChecks& checks);

// How a description names a value that has the wrong type: `null`, `boolean `true``,
// `integer `5``, `floating point `1.5``, `string "x"`, `sequence`, `map`.
std::string describe_json_value(const nlohmann::json& value);

// "invalid type: FOUND, expected EXPECTED", FOUND as describe_json_value words it.
std::string type_mismatch(const nlohmann::json& found, std::string_view expected);

}  // namespace vexo
