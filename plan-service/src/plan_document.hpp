#pragma once
#include <optional>
#include <string>

#include "crane_selection.hpp"
#include "plan_request.hpp"

namespace vexo::plan {

struct PlanDocumentInput {
  const PlanRequest& request;
  const Selection& selection;
  std::string plan_id;
  std::string generated_at;  // local time as the document prints it
};

// The demonstration notice printed on every page.
inline constexpr const char* kDemonstrationNotice =
    "演示数据 · 仅供演示: 本方案中的起重机厂家、型号及载荷表均为虚构的演示数据, 未经任何机构认证; "
    "方案必须经具备相应资质的专业人员复核确认后方可用于施工。";

// Renders the plan as an A4 PDF in memory; nothing when cairo reports a failure.
std::optional<std::string> RenderPlanPdf(const PlanDocumentInput& input);

}  // namespace vexo::plan
