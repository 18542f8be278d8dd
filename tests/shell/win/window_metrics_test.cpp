#include "shell/win/window/metrics.hpp"

#include <gtest/gtest.h>

#include "app_config.hpp"
#include "shell/win/window/main_window.hpp"

namespace vexo::shell::win {
namespace {

struct ScaleCase {
  unsigned dpi;
  Size initial;
  Size minimum;
};

class WindowAtScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(WindowAtScale, KeepsTheLogicalSizes) {
  const auto& window = config::kAppConfig.main_window;
  EXPECT_EQ(initial_client_size(window, GetParam().dpi), GetParam().initial);
  EXPECT_EQ(minimum_client_size(window, GetParam().dpi), GetParam().minimum);
  // And back: the page reads the logical size it was configured with.
  EXPECT_EQ(to_logical(GetParam().initial, GetParam().dpi), (Size{1180, 780}));
  EXPECT_EQ(to_logical(GetParam().minimum, GetParam().dpi), (Size{940, 640}));
}

INSTANTIATE_TEST_SUITE_P(Scales, WindowAtScale,
                         ::testing::Values(ScaleCase{96, {1180, 780}, {940, 640}},      // 100 %
                                           ScaleCase{120, {1475, 975}, {1175, 800}},    // 125 %
                                           ScaleCase{144, {1770, 1170}, {1410, 960}},   // 150 %
                                           ScaleCase{168, {2065, 1365}, {1645, 1120}},  // 175 %
                                           ScaleCase{192, {2360, 1560}, {1880, 1280}},  // 200 %
                                           ScaleCase{288, {3540, 2340}, {2820, 1920}}   // 300 %
                                           ),
                         [](const auto& test) { return std::to_string(test.param.dpi); });

TEST(Scaling, RoundsHalvesAwayFromZero) {
  EXPECT_EQ(to_physical(1, 144), 2);       // 1.5
  EXPECT_EQ(to_physical(3, 120), 4);       // 3.75
  EXPECT_EQ(to_physical(-1, 144), -2);     // positions left of the primary monitor
  EXPECT_EQ(to_logical(1771, 144), 1181);  // 1180.67
  EXPECT_EQ(to_physical(5, 0), 5);         // a DPI of 0 (no display) counts as 100 %
  EXPECT_EQ(to_logical(5, 0), 5);
}

// The configured window on a work area too small for it (a 1024 x 768 screen, a small laptop at
// 150 %): as large as fits with its frame, never below the minimum.
TEST(FittedClient, CutsTheWindowToTheWorkAreaButNotBelowTheMinimum) {
  const Rect frame{-8, -31, 8, 8};
  const Size wanted{1180, 780};
  const Size least{940, 640};
  EXPECT_EQ(fitted_client(wanted, least, {1920, 1040}, frame), wanted);
  EXPECT_EQ(fitted_client(wanted, least, {1196, 819}, frame), wanted);  // exactly room for it
  EXPECT_EQ(fitted_client(wanted, least, {1024, 738}, frame), (Size{1008, 699}));
  EXPECT_EQ(fitted_client(wanted, least, {800, 560}, frame), least);
}

TEST(OuterSize, AddsTheFrame) {
  EXPECT_EQ(outer_size({1770, 1170}, {-11, -45, 11, 11}), (Size{1792, 1226}));
  EXPECT_EQ(outer_size({1180, 780}, {0, 0, 0, 0}), (Size{1180, 780}));
}

struct PlaceCase {
  Rect work_area;
  Size outer;
  Rect placed;
};

class Centring : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(Centring, CentresInTheWorkArea) {
  EXPECT_EQ(centred_in(GetParam().work_area, GetParam().outer), GetParam().placed);
}

INSTANTIATE_TEST_SUITE_P(
    Monitors, Centring,
    ::testing::Values(PlaceCase{{0, 0, 1920, 1040}, {1196, 819}, {362, 110, 1558, 929}},
                      // A monitor right of the primary one, and one above it.
                      PlaceCase{{1920, 0, 4480, 1400}, {1792, 1226}, {2304, 87, 4096, 1313}},
                      PlaceCase{{0, -1080, 1920, -40}, {1196, 819}, {362, -970, 1558, -151}},
                      // Larger than the work area: the title bar stays on the screen.
                      PlaceCase{{0, 0, 1024, 728}, {1196, 819}, {0, 0, 1196, 819}},
                      PlaceCase{{100, 50, 1124, 778}, {1196, 600}, {100, 114, 1296, 714}}),
    [](const auto& test) { return std::to_string(test.index); });

}  // namespace
}  // namespace vexo::shell::win
