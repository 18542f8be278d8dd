#pragma once
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vexo::plan {

// One entry of a form drop-down: the code the client sends and the label the page shows.
struct OptionEntry {
  std::string_view value;
  std::string_view label;
};

// The four lists in the order the page shows them; each default is named below.
std::span<const OptionEntry> SchemeOptions();
std::span<const OptionEntry> EyeTypeOptions();
std::span<const OptionEntry> ShackleStandardOptions();
std::span<const OptionEntry> RopeTypeOptions();

inline constexpr std::string_view kDefaultScheme = "single_crane";
inline constexpr std::string_view kDefaultEyeType = "LiftingZSDE";
inline constexpr std::string_view kDefaultShackleStandard = "shacklesG210";
inline constexpr std::string_view kDefaultRopeType = "6\u00d737";

// The label of `value` in `options`, or nothing when the list does not hold it.
std::optional<std::string_view> LabelOf(std::span<const OptionEntry> options,
                                        std::string_view value);

// The answer of GET /api/options.
nlohmann::ordered_json OptionListsJson();

}  // namespace vexo::plan
