// Reading the helper's events without exceptions: a member missing or of another type reads as
// the default.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace vexo::stand_in {

inline std::string text_of(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

inline bool flag_of(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_boolean() && found->get<bool>();
}

inline std::int64_t number_of(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_number_integer() ? found->get<std::int64_t>() : 0;
}

// An id the helper gave, to be sent back exactly as it came (a number or a text).
inline nlohmann::json id_of(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() ? *found : nlohmann::json();
}

inline bool has(const nlohmann::json& object, const char* key) {
  return object.find(key) != object.end();
}

}  // namespace vexo::stand_in
