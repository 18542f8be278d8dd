/*
 * Tests ParseCatalogue from two sides: the embedded catalogue must parse and keep its promised
 * label, size and range, and small hand-made documents must be accepted or refused for one
 * property each. Both tests read the outcome from the variant, where a Catalogue means success and
 * a string is the error text.
 */
#include "catalogue.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "embedded_catalogue.hpp"

namespace vexo::plan {
namespace {

TEST(EmbeddedCatalogue, IsLabelledDemonstrationDataOfSixToTenModelsFrom25To500Tonnes) {
  auto parsed = ParseCatalogue(EmbeddedCatalogueJson());
  // The error text is read only when the assertion fails, so std::get does not throw on a
  // successful parse.
  ASSERT_TRUE(std::holds_alternative<Catalogue>(parsed)) << std::get<std::string>(parsed);
  const Catalogue& catalogue = std::get<Catalogue>(parsed);
  EXPECT_NE(catalogue.notice.find("演示"), std::string::npos);
  EXPECT_NE(catalogue.notice.find("未经"), std::string::npos);
  ASSERT_GE(catalogue.cranes.size(), 6u);
  ASSERT_LE(catalogue.cranes.size(), 10u);

  // Both start values lie outside the expected range, so the first crane replaces them.
  double smallest = 1e9;
  double largest = 0;
  std::set<std::string> models;
  for (const Crane& crane : catalogue.cranes) {
    smallest = std::min(smallest, crane.max_lift_t);
    largest = std::max(largest, crane.max_lift_t);
    // insert reports false in `second` when the model is already in the set, which exposes
    // duplicates.
    EXPECT_TRUE(models.insert(crane.model).second) << "model listed twice: " << crane.model;
    EXPECT_GE(crane.booms.size(), 3u) << crane.model;
    // The headline capacity is the chart's own best value, not a figure of its own.
    double best = 0;
    for (const BoomChart& boom : crane.booms) {
      for (const ChartPoint& point : boom.points) {
        best = std::max(best, point.capacity_t);
      }
    }
    EXPECT_DOUBLE_EQ(best, crane.max_lift_t) << crane.model;
  }
  EXPECT_DOUBLE_EQ(smallest, 25);
  EXPECT_DOUBLE_EQ(largest, 500);
}

TEST(ParseCatalogue, RefusesFilesThatAreUnlabelledOrInconsistent) {
  // CHART is a placeholder that each case replaces; the text is not valid JSON before that.
  const std::string crane =
      R"({"manufacturer": "m", "model": "X", "type": "t", "max_lift_t": 10, "hook_block_t": 0.1,
          "booms": [{"boom_m": 10, "chart": CHART}]})";
  // Works on a copy of the template, so cases do not affect one another. An unlabelled document
  // has an empty notice but keeps `demonstration_only` true, which makes the notice the sole
  // difference.
  auto document = [&](const std::string& chart, bool labelled) {
    std::string text = crane;
    text.replace(text.find("CHART"), 5, chart);
    return std::string(R"({"notice": ")") + (labelled ? "演示数据" : "") +
           R"(", "demonstration_only": true, "cranes": [)" + text + "]}";
  };
  // This accepted document is the baseline: it shows that the surrounding frame is valid, so a
  // refusal below comes from the part that was changed.
  EXPECT_TRUE(
      std::holds_alternative<Catalogue>(ParseCatalogue(document("[[3, 10], [5, 8]]", true))));
  // The cases made of numbers keep 10 as their largest capacity, equal to `max_lift_t`, so a
  // mismatch with that figure cannot be the cause of their refusal.
  for (const std::string& bad : {
           document("[[3, 10], [5, 8]]", false),  // no notice
           document("[[5, 10], [3, 8]]", true),   // radii descend
           document("[[3, 8], [5, 10]]", true),   // capacity grows outward
           document("[[3, 10, 1]]", true),        // not a pair
           document("[]", true),                  // empty chart
           document("[[3, \"ten\"]]", true),      // not a number
           std::string("[]"),
       }) {
    EXPECT_TRUE(std::holds_alternative<std::string>(ParseCatalogue(bad))) << bad;
  }
}

}  // namespace
}  // namespace vexo::plan
