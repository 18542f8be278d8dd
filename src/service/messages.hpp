// The fixed beginnings of the messages a failed command returns; the user sees them verbatim.
#pragma once

#include <string_view>

namespace vexo::messages {

inline constexpr std::string_view kPlanSendPrefix = "网络异常 / 请检查网络后重试: ";
inline constexpr std::string_view kPlanBodyPrefix = "服务响应异常: ";
inline constexpr std::string_view kPlanStatusPrefix = "生成失败 (HTTP ";
inline constexpr std::string_view kParsePrefix = "解析失败: ";
inline constexpr std::string_view kQuerySendPrefix = "网络异常: ";

}  // namespace vexo::messages
