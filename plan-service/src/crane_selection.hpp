#pragma once
#include <string>
#include <variant>
#include <vector>

#include "catalogue.hpp"
#include "plan_request.hpp"

namespace vexo::plan {

// The selection rules, stated once; the plan document prints them from here.
inline constexpr double kRiggingShare = 0.03;     // slings and shackles: 3 % of the load ...
inline constexpr double kRiggingMinimum_t = 0.2;  // ... but at least 0.2 t
inline constexpr double kWindFactor = 1.15;       // working wind load, when asked for
inline constexpr double kHookHeadroom_m = 5.0;    // hook block and slings above the lift height
inline constexpr double kSingleUtilisationLimit = 0.80;
inline constexpr double kDualUtilisationLimit = 0.75;  // per crane, the load shared equally
inline constexpr int kMaxAlternatives = 3;

struct LiftConditions {
  double load_t = 0;
  double radius_m = 0;
  double lift_height_m = 0;
  Scheme scheme = Scheme::kSingleCrane;
  bool with_wind = false;
};

// How one crane model handles the lift. Pointers refer into the catalogue, which outlives it.
struct CraneFit {
  const Crane* crane = nullptr;
  const BoomChart* boom = nullptr;
  double chart_radius_m = 0;  // the tabulated radius used: the smallest >= the asked radius
  double rated_at_r_t = 0;    // the chart value at chart_radius_m
  double hook_block_t = 0;
  double design_load_t = 0;  // per crane, hook block, rigging and wind factor included
  double utilisation = 0;    // design_load_t / rated_at_r_t
  double margin_pct = 0;     // (1 - utilisation) x 100, one decimal
};

struct Selection {
  int crane_count = 1;  // 2 for a tandem lift with two cranes of the recommended model
  double rigging_t = 0;
  double required_boom_m = 0;
  double utilisation_limit = kSingleUtilisationLimit;
  CraneFit picked;
  std::vector<CraneFit> alternatives;
};

// A lift the service does not plan: the Chinese sentence is the answer's `detail`.
struct SelectionRefusal {
  std::string detail;
};

double RiggingAllowance_t(double load_t);
double RequiredBoom_m(double radius_m, double lift_height_m);

// Recommended: the smallest crane (by max_lift_t) that passes; alternatives: the next ones.
std::variant<Selection, SelectionRefusal> SelectCranes(const Catalogue& catalogue,
                                                       const LiftConditions& conditions);

}  // namespace vexo::plan
