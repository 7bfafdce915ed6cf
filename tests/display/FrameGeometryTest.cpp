#include "display/FrameGeometry.h"

#include "display/Zoom.h"

#include <gtest/gtest.h>

namespace {

constexpr int kBar = 17;

struct LayoutCase {
    const char* name;
    std::uint32_t sourceWidth, sourceHeight;
    float divisor;
    int viewWidth, viewHeight;
    std::uint32_t scaledWidth, scaledHeight, canvasWidth, canvasHeight;
    int totalWidth, totalHeight;
    bool setHorizontal;
    int horizontal;
    bool setVertical;
    int vertical;
};

class FrameLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(FrameLayoutTest, MatchesTheWorkedExample) {
    const LayoutCase& c = GetParam();
    const FrameLayout layout = ComputeFrameLayout(c.sourceWidth, c.sourceHeight, c.divisor,
                                                  c.viewWidth, c.viewHeight, kBar, kBar);
    EXPECT_EQ(layout.scaledWidth, c.scaledWidth);
    EXPECT_EQ(layout.scaledHeight, c.scaledHeight);
    EXPECT_EQ(layout.canvasWidth, c.canvasWidth);
    EXPECT_EQ(layout.canvasHeight, c.canvasHeight);
    EXPECT_EQ(layout.scroll.totalWidth, c.totalWidth);
    EXPECT_EQ(layout.scroll.totalHeight, c.totalHeight);
    EXPECT_EQ(layout.scroll.setHorizontal, c.setHorizontal);
    EXPECT_EQ(layout.scroll.setVertical, c.setVertical);
    EXPECT_EQ(layout.originX, c.setHorizontal ? c.horizontal : 0);
    EXPECT_EQ(layout.originY, c.setVertical ? c.vertical : 0);
    if (c.setHorizontal) {
        EXPECT_EQ(layout.scroll.horizontal, c.horizontal);
    }
    if (c.setVertical) {
        EXPECT_EQ(layout.scroll.vertical, c.vertical);
    }
}

const float kFit3000 = 3000.0f / 1280.0f;

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameLayoutTest,
    testing::Values(LayoutCase{"FitNoScroll", 3000, 2000, kFit3000, 1280, 900, 1280, 853, 1280, 900,
                               1279, 852, false, 0, false, 0},
                    LayoutCase{"OneStepIn", 3000, 2000, kFit3000* kZoomInFactor, 1280, 900, 1408,
                               939, 1263, 883, 1407, 938, true, 72, true, 28},
                    LayoutCase{"OwnSizeCentredHorizontally", 1000, 1000, 1.0f, 1280, 900, 1000,
                               1000, 1263, 900, 999, 999, false, 0, true, 50},
                    LayoutCase{"OneColumnWiderThanTheView", 1281, 100, 1.0f, 1280, 900, 1281, 100,
                               1280, 883, 1280, 99, true, 0, false, 0},
                    LayoutCase{"ScrollTotalLimited", 100000, 100, 1.0f, 1280, 900, 100000, 100,
                               1280, 883, 32766, 99, true, (32767 - 1280) / 2, false, 0},
                    LayoutCase{"OddDifference", 940, 940, 1.0f, 1280, 900, 940, 940, 1263, 900, 939,
                               939, false, 0, true, 20},
                    LayoutCase{"OddDifferenceBothBars", 1408, 940, 1.0f, 1280, 900, 1408, 940, 1263,
                               883, 1407, 939, true, 72, true, 28},
                    LayoutCase{"ViewShorterThanTheBarKeepsOneRow", 2000, 10, 1.0f, 100, 5, 2000, 10,
                               83, 1, 1999, 9, true, 958, true, 4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
