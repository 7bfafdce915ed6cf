// Worked examples of the area family, a row each: a small grey picture drawn at a scaled size
// into a canvas of that size, and the rows of the target that follow by hand.
#include "pixels/PixelLayout.h"
#include "tests/scalers/AreaHarness.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using Rows = std::vector<std::vector<BYTE>>;

struct AreaExample {
    const char* name;
    const AreaScaler* scaler;
    Rows pictureTopDown;
    std::uint32_t scaledWidth;
    std::uint32_t scaledHeight;
    Rows shownBottomUp;  // the target's first rows, without their padding
};

class AreaWorkedExample : public testing::TestWithParam<AreaExample> {};

TEST_P(AreaWorkedExample, DrawsTheRowsWorkedOutByHand) {
    const AreaExample& example = GetParam();
    const BitmapHandle picture = MakeGreyPicture(example.pictureTopDown);
    auto palette = GreyRamp();
    const Rendering r = Render(example.scaler->production, picture.get(),
                               FullRender(example.scaledWidth, example.scaledHeight,
                                          example.scaledWidth, example.scaledHeight),
                               palette.data(), 0xA0);
    ASSERT_EQ(r.result, 1);
    ASSERT_TRUE(r.target.GuardsIntact());
    const std::uint32_t stride = RowStride(example.scaledWidth, 8);
    Rows shown;
    for (std::size_t i = 0; i < example.shownBottomUp.size(); ++i) {
        const BYTE* row = r.target.data() + i * stride;
        shown.emplace_back(row, row + example.scaledWidth);
    }
    EXPECT_EQ(shown, example.shownBottomUp);
}

const Rows kRamp = {{0, 100, 200}, {0, 100, 200}, {0, 100, 200}};
const Rows kStep = {{0, 255}, {0, 255}};

INSTANTIATE_TEST_SUITE_P(
    ByHand, AreaWorkedExample,
    testing::Values(
        // Every pixel is the source pixel under its position: 0 and 1.5 ...
        AreaExample{
            "NoFilterShrinkingTakesThePixelUnderEachPosition", &kNoFilter, kRamp, 2, 2, {{0, 100}}},
        // ... and 0, 0.5, 1, 1.5, 2, 2.5.
        AreaExample{"NoFilterEnlargingTakesThePixelUnderEachPosition",
                    &kNoFilter,
                    kRamp,
                    6,
                    6,
                    {{0, 0, 100, 100, 200, 200}}},
        // Shrinking, Linear interpolates at position 1.5, between 100 and 200 ...
        AreaExample{"LinearShrinkingInterpolates", &kLinear, kRamp, 2, 2, {{0, 150}}},
        // ... where the shrink takes the mean of 1.5 pixels, then the edge copy.
        AreaExample{
            "AreaShrinkAveragesWhereLinearInterpolates", &kAreaShrink, kRamp, 2, 2, {{33, 100}}},
        // Enlarging, Areamap repeats whole pixels and mixes only a pixel across a source edge:
        // at divisor 0.5 no pixel straddles one ...
        AreaExample{"AreaMapDoublingKeepsTheEdgeSharp", &kAreaMap, kStep, 4, 4, {{0, 0, 255, 255}}},
        // ... at divisor 2/3 the middle pixel covers 5/16 of each side ...
        AreaExample{
            "AreaMapMixesOnlyThePixelAcrossTheEdge", &kAreaMap, kStep, 3, 3, {{0, 128, 255}}},
        // ... and at 1/20 a footprint below a sixteenth takes the pixel under it.
        AreaExample{
            "AreaMapFootprintBelowASixteenthTakesThePixelUnderIt", &kAreaMap, kStep, 40, 40, {[] {
                std::vector<BYTE> row(40, 0);
                std::fill(row.begin() + 20, row.end(), 255);
                return row;
            }()}},
        // Divisor 0.5: maps 0, 8, 16, 16. Column 1 mixes the two pixels; columns 2 and 3 and
        // the rows from 2 up are edge pixels ...
        AreaExample{"AreaEnlargeDoublesATwoByTwoPicture",
                    &kAreaEnlarge,
                    kStep,
                    4,
                    4,
                    {{0, 128, 255, 255}, {0, 128, 255, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}}},
        // ... and uninterpolated every pixel is the one below and left of its position.
        AreaExample{"AreaEnlargeUninterpolatedTakesThePixelBelowAndLeft",
                    &kAreaEnlargeUninterpolated,
                    kStep,
                    4,
                    4,
                    {{0, 0, 255, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}}},
        AreaExample{"AreaEnlargeRepeatsTheOneRowOfItsSource",
                    &kAreaEnlarge,
                    {{10, 20, 30}},
                    6,
                    2,
                    {{10, 10, 20, 20, 30, 30}, {10, 10, 20, 20, 30, 30}}}),
    [](const testing::TestParamInfo<AreaExample>& info) { return info.param.name; });

}  // namespace
