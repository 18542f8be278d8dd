/*
 * Holds the form's option lists as compile-time tables and serves them in two ways: as spans in
 * which LabelOf finds a label by its code, and as one JSON object that adds each list's default.
 * Both ways read the same tables, so a changed label shows in both. The spans and labels refer to
 * static storage and stay valid for the whole run.
 */
#include "option_lists.hpp"

#include <string>

namespace vexo::plan {
namespace {

// The order of entries here is their order in the JSON. Defaults are named separately in the
// header, so renaming a code that is a default means changing it there too.
constexpr std::array kSchemes{
    OptionEntry{"single_crane", "单机吊装 (最常用)"},
    OptionEntry{"dual_crane", "双机抬吊 (超重超长设备)"},
    OptionEntry{"single_rotate", "单机扳转 (石化塔器就位)"},
    OptionEntry{"direct_lift", "直接提升法 (液压提升系统)"},
    OptionEntry{"counterweight_method", "压重法 (边缘工况扩稳)"},
};

constexpr std::array kEyeTypes{
    OptionEntry{"LiftingZSDE", "轴式吊耳 (ZSDE)"},
    OptionEntry{"LiftingDBDELS", "单板端立式 (DBDELS)"},
    OptionEntry{"LiftingDBDEWS", "单板端卧式 (DBDEWS)"},
    OptionEntry{"LiftingCBBSDE", "侧板卜式 (CBBSDE)"},
    OptionEntry{"LiftingLWDE", "立卧式 (LWDE)"},
};

constexpr std::array kShackleStandards{
    OptionEntry{"shacklesG210", "Crosby G210 (弓型带销)"},
    OptionEntry{"shacklesG209", "Crosby G209 (D 型)"},
    OptionEntry{"shacklesGB", "GB 标准"},
    OptionEntry{"shacklesGBD", "GB D 型"},
    OptionEntry{"shacklesGBG", "GB 弓型"},
    OptionEntry{"SHT3515G", "SH/T 3515 石化弓型"},
    OptionEntry{"SHT3515D", "SH/T 3515 石化 D 型"},
};

// The × in the rope codes is U+00D7, as the client sends it.
constexpr std::array kRopeTypes{
    OptionEntry{"6\u00d77", "6\u00d77 (硬)"},
    OptionEntry{"6\u00d719", "6\u00d719 (中)"},
    OptionEntry{"6\u00d737", "6\u00d737 (软 · 推荐)"},
    OptionEntry{"8\u00d719", "8\u00d719"},
    OptionEntry{"8\u00d737", "8\u00d737"},
};

// Copies the text into the JSON, which then owns it. The fallback is written as given and is not
// looked up in the list.
nlohmann::ordered_json ListJson(std::span<const OptionEntry> options, std::string_view fallback) {
  nlohmann::ordered_json items = nlohmann::ordered_json::array();
  for (const OptionEntry& entry : options) {
    items.push_back({{"value", std::string(entry.value)}, {"label", std::string(entry.label)}});
  }
  return {{"default", std::string(fallback)}, {"items", std::move(items)}};
}

}  // namespace

std::span<const OptionEntry> SchemeOptions() {
  return kSchemes;
}
std::span<const OptionEntry> EyeTypeOptions() {
  return kEyeTypes;
}
std::span<const OptionEntry> ShackleStandardOptions() {
  return kShackleStandards;
}
std::span<const OptionEntry> RopeTypeOptions() {
  return kRopeTypes;
}

std::optional<std::string_view> LabelOf(std::span<const OptionEntry> options,
                                        std::string_view value) {
  // Only an exact match counts, including case, and the first one wins.
  for (const OptionEntry& entry : options) {
    if (entry.value == value) {
      return entry.label;
    }
  }
  return std::nullopt;
}

nlohmann::ordered_json OptionListsJson() {
  return {
      {"schemes", ListJson(kSchemes, kDefaultScheme)},
      {"eye_types", ListJson(kEyeTypes, kDefaultEyeType)},
      {"shackle_standards", ListJson(kShackleStandards, kDefaultShackleStandard)},
      {"rope_types", ListJson(kRopeTypes, kDefaultRopeType)},
  };
}

}  // namespace vexo::plan
