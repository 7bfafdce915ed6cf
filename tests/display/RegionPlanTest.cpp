/*
 * Checks how a rectangle to repaint becomes the region a scaler is asked to draw. Each case gives
 * the clip with the scaled and canvas sizes, and expects the region and whether it can be drawn
 * directly. The region may be wider than the clip or cut back to the picture, and is empty when
 * nothing is left to draw.
 */
#include "display/RegionPlan.h"

#include <gtest/gtest.h>

namespace {

struct PlanCase {
    const char* name;
    CRect clip;
    std::uint32_t scaledWidth, scaledHeight, canvasWidth, canvasHeight;
    // True in the table only where the region is not empty and equals the clip exactly.
    bool direct;
    // Where the picture is narrower than the canvas, the region spans the full canvas width: a
    // clip from 100 to 300 becomes 0 to 1263. Rows are cut at the scaled height, so 2980 to 3100
    // becomes 2980 to 3000.
    CRect scaler;
};

class RegionPlanTest : public testing::TestWithParam<PlanCase> {};

TEST_P(RegionPlanTest, GivesTheScalerARegionWithinItsBounds) {
    const PlanCase& c = GetParam();
    const RegionPlan plan =
        PlanRegion(c.clip, c.scaledWidth, c.scaledHeight, c.canvasWidth, c.canvasHeight);
    EXPECT_EQ(plan.direct, c.direct);
    // Compares all four edges, so an empty result must be the zero rectangle, not just one without
    // area.
    EXPECT_EQ(plan.scaler, c.scaler);
}

// A picture 1000 wide (fits a 1263 canvas) and 3000 tall (taller than 900).
INSTANTIATE_TEST_SUITE_P(
    Cases, RegionPlanTest,
    testing::Values(
        PlanCase{"StripExposedByScrollingDown",
                 {0, 930, 1263, 960},
                 1000,
                 3000,
                 1263,
                 900,
                 true,
                 {0, 930, 1263, 960}},
        PlanCase{"PartialRepaintNarrowerThanTheCanvas",
                 {100, 930, 300, 960},
                 1000,
                 3000,
                 1263,
                 900,
                 false,
                 {0, 930, 1263, 960}},
        PlanCase{"WiderViewAfterTheWindowGrew",
                 {0, 930, 1500, 960},
                 1000,
                 3000,
                 1263,
                 900,
                 false,
                 {0, 930, 1263, 960}},
        PlanCase{"ReachingPastTheBottomOfThePicture",
                 {0, 2980, 1263, 3100},
                 1000,
                 3000,
                 1263,
                 900,
                 false,
                 {0, 2980, 1263, 3000}},
        PlanCase{"WhollyBelowThePicture", {0, 3000, 1263, 3100}, 1000, 3000, 1263, 900, false, {}},
        PlanCase{"BesideTheCanvasOnly", {1263, 930, 1500, 960}, 1000, 3000, 1263, 900, false, {}},
        PlanCase{"WholeViewOfAPictureLargerBothWays",
                 {72, 28, 1335, 911},
                 1408,
                 939,
                 1263,
                 883,
                 true,
                 {72, 28, 1335, 911}},
        PlanCase{"EmptyClip", {10, 10, 10, 20}, 1000, 3000, 1263, 900, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
