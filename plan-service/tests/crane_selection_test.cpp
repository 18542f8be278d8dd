#include "crane_selection.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexo::plan {
namespace {

// A small hand-made catalogue, listed out of size order, whose figures the cases below work out
// by hand: capacities at the table radii, hook blocks with round masses.
Catalogue TestCatalogue() {
  auto crane = [](std::string model, double max_lift_t, double hook_t,
                  std::vector<BoomChart> booms) {
    return Crane{"测试厂", std::move(model), "测试型", max_lift_t, hook_t, std::move(booms)};
  };
  Catalogue catalogue;
  catalogue.notice = "test data";
  catalogue.cranes = {
      crane("T100", 100, 1.1, {{40, {{4, 64}, {10, 40}, {20, 25}, {30, 16}, {34, 12.5}}}}),
      crane("T25", 25, 0.2,
            {{10, {{3, 25}, {5, 20}, {8, 12.5}}},
             {20, {{3, 18}, {6, 16}, {10, 10}, {14, 6}, {16, 5}}}}),
      crane("T300", 300, 3.0, {{60, {{6, 160}, {30, 64}, {50, 32}}}}),
      crane("T50", 50, 0.4,
            {{12, {{3, 50}, {6, 32}, {10, 20}}},
             {30, {{4, 30}, {8, 24}, {12, 16}, {20, 10}, {24, 8}}}}),
      crane("T200", 200, 2.0, {{50, {{5, 125}, {20, 50}, {40, 25}}}}),
  };
  return catalogue;
}

struct Expected {
  std::string model;
  double boom_m;
  double chart_radius_m;
  double rated_at_r_t;
  double margin_pct;
};

struct SelectionCase {
  const char* name;
  LiftConditions conditions;
  int crane_count;
  Expected picked;
  std::vector<std::string> alternative_models;
  std::vector<double> alternative_margins;
};

void PrintTo(const SelectionCase& c, std::ostream* out) {
  *out << c.name;
}

class SelectionTable : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(SelectionTable, PicksTheSmallestPassingCraneAndTheNextOnes) {
  const SelectionCase& c = GetParam();
  const Catalogue catalogue = TestCatalogue();
  auto result = SelectCranes(catalogue, c.conditions);
  ASSERT_TRUE(std::holds_alternative<Selection>(result))
      << std::get<SelectionRefusal>(result).detail;
  const Selection& selection = std::get<Selection>(result);
  EXPECT_EQ(selection.crane_count, c.crane_count);
  EXPECT_EQ(selection.picked.crane->model, c.picked.model);
  EXPECT_DOUBLE_EQ(selection.picked.boom->boom_m, c.picked.boom_m);
  EXPECT_DOUBLE_EQ(selection.picked.chart_radius_m, c.picked.chart_radius_m);
  EXPECT_DOUBLE_EQ(selection.picked.rated_at_r_t, c.picked.rated_at_r_t);
  EXPECT_DOUBLE_EQ(selection.picked.margin_pct, c.picked.margin_pct);
  std::vector<std::string> models;
  std::vector<double> margins;
  for (const CraneFit& fit : selection.alternatives) {
    models.push_back(fit.crane->model);
    margins.push_back(fit.margin_pct);
  }
  EXPECT_EQ(models, c.alternative_models);
  EXPECT_EQ(margins, c.alternative_margins);
}

constexpr auto kSingle = Scheme::kSingleCrane;
constexpr auto kDual = Scheme::kDualCrane;

// Worked by hand. Rigging = max(3 % of load, 0.2 t); boom >= hypot(R, H + 5 m).
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionTable,
    ::testing::Values(
        // 10 + 0.3 + 0.2 = 10.5 t; R 5.5 is read at the 6 m row (16 t), never at 5 m or between.
        // Boom >= 8.9 m: the 20 m boom (16 t at 6 m) beats the 10 m boom (12.5 t at 8 m).
        SelectionCase{"radius_rounds_up_to_the_next_row",
                      {10, 5.5, 2, kSingle, false},
                      1,
                      {"T25", 20, 6, 16, 34.4},
                      {"T50", "T100", "T200"},
                      {66.6, 71.5, 75.4}},
        // 11 + 0.33 + 0.2 = 11.53 t against 16 t: 72.1 % passes.
        SelectionCase{"without_wind_the_small_crane_passes",
                      {11, 5.5, 2, kSingle, false},
                      1,
                      {"T25", 20, 6, 16, 27.9},
                      {"T50", "T100", "T200"},
                      {63.3, 68.9, 73.3}},
        // x 1.15: 13.26 t against 16 t is 82.9 % and fails; T50: 13.49 t against 32 t.
        SelectionCase{"wind_factor_moves_to_the_next_crane",
                      {11, 5.5, 2, kSingle, true},
                      1,
                      {"T50", 12, 6, 32, 57.8},
                      {"T100", "T200", "T300"},
                      {64.3, 69.3, 89.7}},
        // Boom >= hypot(5.5, 25) = 25.6 m: T25 has none; T50's 30 m boom reads 24 t at 8 m.
        SelectionCase{"lifting_height_needs_a_longer_boom",
                      {10, 5.5, 20, kSingle, false},
                      1,
                      {"T50", 30, 8, 24, 55.4},
                      {"T100", "T200", "T300"},
                      {71.5, 75.4, 91.7}},
        // R 17 lies beyond T25's charts (16 m); T50 30 m boom reads 10 t at 20 m: 5.6 / 10.
        SelectionCase{"radius_beyond_a_chart_drops_that_crane",
                      {5, 17, 2, kSingle, false},
                      1,
                      {"T50", 30, 20, 10, 44.0},
                      {"T100", "T200", "T300"},
                      {74.8, 85.6, 87.2}},
        // hypot(12, 11 + 5) = 20 m exactly: T25's 20 m boom is long enough; 4.6 t / 6 t.
        SelectionCase{"boom_exactly_as_long_as_needed_passes",
                      {4.2, 12, 11, kSingle, false},
                      1,
                      {"T25", 20, 14, 6, 23.3},
                      {"T50", "T100", "T200"},
                      {70.0, 78.0, 87.2}},
        // Single crane, 30.9 t: T50 (24 t) fails, T100 at 10 m: 32.0 / 40 = 80 %, on the limit.
        SelectionCase{"single_crane_limit_is_80_percent_inclusive",
                      {30, 8, 2, kSingle, false},
                      1,
                      {"T100", 40, 10, 40, 20.0},
                      {"T200", "T300"},
                      {34.2, 47.0}},
        // Two cranes share 30.9 t: 15.45 + 0.4 = 15.85 t per T50 against 24 t: 66.0 %.
        SelectionCase{"dual_crane_shares_the_load_equally",
                      {30, 8, 2, kDual, false},
                      2,
                      {"T50", 30, 8, 24, 34.0},
                      {"T100", "T200", "T300"},
                      {58.6, 65.1, 71.2}},
        // 37.08 / 2 + 0.4 = 18.94 t per T50: 78.9 % would pass alone but not at 75 % each.
        SelectionCase{"dual_crane_limit_is_75_percent",
                      {36, 8, 2, kDual, false},
                      2,
                      {"T100", 40, 10, 40, 50.9},
                      {"T200", "T300"},
                      {58.9, 66.3}},
        // Tilting a column with one crane follows the single-crane rule.
        SelectionCase{"single_rotate_is_planned_like_a_single_lift",
                      {10, 5.5, 2, Scheme::kSingleRotate, false},
                      1,
                      {"T25", 20, 6, 16, 34.4},
                      {"T50", "T100", "T200"},
                      {66.6, 71.5, 75.4}}),
    [](const ::testing::TestParamInfo<SelectionCase>& param_info) {
      return param_info.param.name;
    });

TEST(SelectCranes, RefusesWhenNoCranePasses) {
  const Catalogue catalogue = TestCatalogue();
  for (const LiftConditions& conditions : {
           LiftConditions{400, 30, 10, kSingle, false},  // too heavy
           LiftConditions{5, 55, 2, kSingle, false},     // beyond every chart
           LiftConditions{5, 5, 80, kSingle, false},     // higher than any boom reaches
       }) {
    auto result = SelectCranes(catalogue, conditions);
    ASSERT_TRUE(std::holds_alternative<SelectionRefusal>(result));
    EXPECT_NE(std::get<SelectionRefusal>(result).detail.find("没有满足工况的起重机"),
              std::string::npos);
  }
}

TEST(SelectCranes, SpecialSchemesNeedASpecialPlan) {
  const Catalogue catalogue = TestCatalogue();
  for (Scheme scheme : {Scheme::kDirectLift, Scheme::kCounterweightMethod}) {
    auto result = SelectCranes(catalogue, {10, 5, 2, scheme, false});
    ASSERT_TRUE(std::holds_alternative<SelectionRefusal>(result));
    EXPECT_NE(std::get<SelectionRefusal>(result).detail.find("专项方案"), std::string::npos);
  }
}

TEST(SelectCranes, RiggingAllowanceIsThreePercentWithAFloor) {
  EXPECT_DOUBLE_EQ(RiggingAllowance_t(5), 0.2);
  EXPECT_DOUBLE_EQ(RiggingAllowance_t(100), 3.0);
}

}  // namespace
}  // namespace vexo::plan
