/*
 * Picks the smallest crane that can carry a lift, with the next passing ones in size as
 * alternatives. SelectCranes first refuses the schemes that need a special plan, then works out
 * rigging weight, boom length and the load per crane, and tries the catalogue in order of rated
 * size. FitCrane judges one crane at a time, reading a chart value for each boom that is long
 * enough and comparing the load with it.
 */
#include "crane_selection.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vexo::plan {
namespace {

// Tolerate the last bits of floating-point noise, so a design load exactly on the limit or a boom
// exactly as long as needed passes.
constexpr double kLimitSlack = 1e-9;
constexpr double kLengthSlack_m = 1e-6;

// The chart value to plan with: the smallest tabulated radius at or beyond the asked one, so the
// capacity is never interpolated upward. Nothing when the chart does not reach that far.
std::optional<ChartPoint> RatedAt(const BoomChart& boom, double radius_m) {
  // The first hit is the smallest radius only if the points ascend. With rows at 10 m and 12 m, a
  // radius of 10.5 m takes the 12 m value.
  for (const ChartPoint& point : boom.points) {
    if (point.radius_m >= radius_m) {
      return point;
    }
  }
  return std::nullopt;
}

std::optional<CraneFit> FitCrane(const Crane& crane, const LiftConditions& conditions,
                                 double shared_load_t, double required_boom_m, double limit) {
  const double wind = conditions.with_wind ? kWindFactor : 1.0;
  // The hook block is added after the load is split, since each crane carries its own; wind then
  // scales the whole sum: (10 + 0.5) x 1.15 = 12.075 t.
  const double design_load_t = (shared_load_t + crane.hook_block_t) * wind;
  std::optional<CraneFit> best;
  for (const BoomChart& boom : crane.booms) {
    if (boom.boom_m + kLengthSlack_m < required_boom_m) {
      continue;
    }
    auto rated = RatedAt(boom, conditions.radius_m);
    if (!rated) {
      continue;
    }
    // The boom with the most capacity at the radius wins; booms ascend, so ties keep the shorter.
    if (!best || rated->capacity_t > best->rated_at_r_t) {
      best = CraneFit{&crane,
                      &boom,
                      rated->radius_m,
                      rated->capacity_t,
                      crane.hook_block_t,
                      design_load_t,
                      design_load_t / rated->capacity_t,
                      0};
    }
  }
  // Checking one boom is enough: the design load is the same for all booms, so the highest
  // capacity gives the lowest utilisation.
  if (!best || best->utilisation > limit + kLimitSlack) {
    return std::nullopt;
  }
  // Rounds to a tenth of a percent: a utilisation of 0.7234 gives 276.6, rounded to 277, so 27.7.
  best->margin_pct = std::round((1.0 - best->utilisation) * 1000.0) / 10.0;
  return best;
}

std::optional<SelectionRefusal> SpecialScheme(Scheme scheme) {
  switch (scheme) {
    case Scheme::kDirectLift:
      return SelectionRefusal{
          "直接提升法 (液压提升系统) 需编制专项方案, 本服务不做自动选型, "
          "请由具备资质的工程师单独编制"};
    case Scheme::kCounterweightMethod:
      return SelectionRefusal{
          "压重法 (边缘工况扩稳) 需编制专项方案, 本服务不做自动选型, "
          "请由具备资质的工程师单独编制"};
    default:
      return std::nullopt;
  }
}

}  // namespace

double RiggingAllowance_t(double load_t) {
  // A 5 t load would give 0.15 t and is raised to 0.2 t; 20 t gives 0.6 t.
  return std::max(load_t * kRiggingShare, kRiggingMinimum_t);
}

double RequiredBoom_m(double radius_m, double lift_height_m) {
  // With a radius of 12 m and a height of 11 m, the boom must span hypot(12, 16) = 20 m.
  return std::hypot(radius_m, lift_height_m + kHookHeadroom_m);
}

std::variant<Selection, SelectionRefusal> SelectCranes(const Catalogue& catalogue,
                                                       const LiftConditions& conditions) {
  if (auto refusal = SpecialScheme(conditions.scheme)) {
    return *refusal;
  }
  Selection selection;
  const bool dual = conditions.scheme == Scheme::kDualCrane;
  selection.crane_count = dual ? 2 : 1;
  selection.utilisation_limit = dual ? kDualUtilisationLimit : kSingleUtilisationLimit;
  selection.rigging_t = RiggingAllowance_t(conditions.load_t);
  selection.required_boom_m = RequiredBoom_m(conditions.radius_m, conditions.lift_height_m);
  const double shared_load_t = (conditions.load_t + selection.rigging_t) / selection.crane_count;

  std::vector<const Crane*> by_size;
  for (const Crane& crane : catalogue.cranes) {
    by_size.push_back(&crane);
  }
  // Sorts pointers, not copies, because each fit keeps the address of its crane. Models of equal
  // size stay in catalogue order.
  std::stable_sort(by_size.begin(), by_size.end(),
                   [](const Crane* a, const Crane* b) { return a->max_lift_t < b->max_lift_t; });

  std::vector<CraneFit> passing;
  for (const Crane* crane : by_size) {
    if (auto fit = FitCrane(*crane, conditions, shared_load_t, selection.required_boom_m,
                            selection.utilisation_limit)) {
      passing.push_back(*fit);
      // Collects one fit more than the alternatives, since the first becomes the pick.
      if (passing.size() > static_cast<size_t>(kMaxAlternatives)) {
        break;
      }
    }
  }
  if (passing.empty()) {
    const char* limit = dual ? "双机每台负载率不超过 75%" : "负载率不超过 80%";
    return SelectionRefusal{
        std::string("没有满足工况的起重机: 演示机型库中没有一台能在该半径和起吊高度下以") + limit +
        "完成吊装, 请调整参数或编制专项方案"};
  }
  selection.picked = passing.front();
  selection.alternatives.assign(passing.begin() + 1, passing.end());
  return selection;
}

}  // namespace vexo::plan
