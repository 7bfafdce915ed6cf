/*
 * Checks the arithmetic that places a scaled picture in a scrolling view. The first table gives
 * picture size, divisor and view size and expects the scaled size, the canvas left beside the
 * scroll bars, the scroll totals and the starting position. The second adds an anchor, a picture
 * point to hold under a chosen pixel, and expects a position kept within the scroll range. The
 * third goes the opposite way, from a view pixel back to a point given as a fraction of the scaled
 * picture.
 */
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
    // A bar takes its 17 pixels from the other axis: 1000 x 1000 in a 1280 x 900 view is only too
    // tall, so the canvas is 1263 wide but still 900 high.
    std::uint32_t scaledWidth, scaledHeight, canvasWidth, canvasHeight;
    // One less than the scaled size, 1279 for 1280, and held at 32766 when the picture is 100000
    // wide.
    int totalWidth, totalHeight;
    bool setHorizontal;
    // Half of what the canvas cannot show, rounded down: (1408 - 1263) / 2 gives 72. Past the
    // limit, 32767 stands in for the scaled width.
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
    // The origin is checked in every case, since an axis that does not scroll must start at 0; the
    // scroll position below counts only where it is to be set.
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

// The last case has a view 5 high and a bar of 17: the difference is negative, so the canvas keeps
// one row and scrolling starts at (10 - 1) / 2 = 4.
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

namespace {

struct AnchoredCase {
    const char* name;
    PicturePoint point;
    bool atMiddle;
    int clientX, clientY;
    int horizontal, vertical;
};

class AnchoredLayoutTest : public testing::TestWithParam<AnchoredCase> {};

// 1000 x 1000 at divisor 0.5 in a view 1000 x 800: scaled 2000 x 2000, canvas 983 x 783, so the
// view scrolls from 0 to 1016 across and to 1216 down.
TEST_P(AnchoredLayoutTest, PutsThePicturePointAtTheClientPoint) {
    const AnchoredCase& c = GetParam();
    FrameAnchor anchor;
    anchor.point = c.point;
    anchor.atMiddle = c.atMiddle;
    anchor.clientX = c.clientX;
    anchor.clientY = c.clientY;
    const FrameLayout layout = ComputeFrameLayout(1000, 1000, 0.5f, 1000, 800, kBar, kBar, anchor);
    // The expected positions are worked out from this canvas, so another size ends the case here.
    ASSERT_EQ(layout.canvasWidth, 983u);
    ASSERT_EQ(layout.canvasHeight, 783u);
    EXPECT_EQ(layout.scroll.horizontal, c.horizontal);
    EXPECT_EQ(layout.scroll.vertical, c.vertical);
    EXPECT_EQ(layout.originX, c.horizontal);
    EXPECT_EQ(layout.originY, c.vertical);
}

// Each position is the point times 2000, less the client coordinate, then held to the range: 1.2 *
// 2000 - 10 = 2390 becomes 1016, and 0 - 300 becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnchoredLayoutTest,
    testing::Values(
        // Column 500 under client column 100; row 1500 would need 1300, beyond the range.
        AnchoredCase{
            "AtTheCursorAndAsFarAsTheRangeAllows", {0.25, 0.75}, false, 100, 200, 400, 1216},
        // The middle pixel of the canvas (491, 391) shows scaled (1000, 1000).
        AnchoredCase{"AtTheCanvasMiddle", {0.5, 0.5}, true, 0, 0, 509, 609},
        AnchoredCase{"ThePictureCornerAtTheCursor", {0.0, 0.0}, false, 300, 300, 0, 0},
        AnchoredCase{"BeyondTheFarCorner", {1.2, 1.5}, false, 10, 10, 1016, 1216}),
    [](const auto& info) { return std::string(info.param.name); });

struct PointCase {
    const char* name;
    ShownFrame frame;
    int x, y;
    PicturePoint expected;
};

class PointUnderTest : public testing::TestWithParam<PointCase> {};

TEST_P(PointUnderTest, NamesThePicturePointAtTheMiddleOfTheViewPixel) {
    const PointCase& c = GetParam();
    const PicturePoint point = PointUnder(c.frame, c.x, c.y);
    EXPECT_DOUBLE_EQ(point.x, c.expected.x);
    EXPECT_DOUBLE_EQ(point.y, c.expected.y);
}

// Results are not held to 0..1: pixel 49 with 100 columns to the left of the picture gives 49 -
// 100 + 0.5 = -50.5, a negative fraction.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointUnderTest,
    testing::Values(
        // Larger than the canvas: logical coordinates are scaled ones.
        PointCase{"Windowed", {2000, 1000, 983, 783}, 499, 249, {499.5 / 2000, 249.5 / 1000}},
        // 100 x 60 centred in 300 x 201: 100 columns left of it, 71 rows above (70 below).
        PointCase{"Centred", {100, 60, 300, 201}, 149, 100, {49.5 / 100, 29.5 / 60}},
        PointCase{"BesideACentredPicture", {100, 60, 300, 201}, 49, 40, {-50.5 / 100, -30.5 / 60}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
