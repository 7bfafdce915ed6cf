#include <gtest/gtest.h>

#include <vector>

#include "pixels/PixelLayout.h"
#include "scalers/DirectHarness.h"
#include "scalers/Scalers.h"
#include "support/TestPictures.h"

namespace {

// Runs the frame render's lowpass (block 3) on an 8-bit grey picture drawn at the given size
// into a canvas of the same size; returns the canvas rows top-down, without padding.
std::vector<std::vector<BYTE>> LowpassGrey(const std::vector<std::vector<BYTE>>& rowsTopDown,
                                           std::uint32_t scaledWidth, std::uint32_t scaledHeight) {
    const BitmapHandle picture = MakeGreyPicture(rowsTopDown);
    auto palette = GreyRamp();
    const std::uint32_t stride = RowStride(scaledWidth, 8);
    GuardedTarget canvas(stride * scaledHeight, kCanvasFill);
    EXPECT_EQ(ScaleLowpass(picture.get(), scaledWidth, scaledHeight, scaledWidth, scaledHeight, 3,
                           canvas.data(), palette.data()),
              1);
    EXPECT_TRUE(canvas.GuardsIntact());
    std::vector<std::vector<BYTE>> shown;
    for (std::uint32_t r = scaledHeight; r-- > 0;) {
        shown.emplace_back(canvas.data() + r * stride, canvas.data() + r * stride + scaledWidth);
    }
    return shown;
}

TEST(Lowpass, IsolatedPixelSpreadsToAPatchBelowAndLeftOfIt) {
    std::vector<std::vector<BYTE>> rows(9, std::vector<BYTE>(9, 0));
    rows[4][4] = 255;  // row 4 from the bottom of nine, column 4
    std::vector<std::vector<BYTE>> expected(9, std::vector<BYTE>(9, 0));
    for (int r = 4; r <= 6; ++r) {  // top-down rows 4..6 are rows 4..2 from the bottom
        for (int c = 2; c <= 4; ++c) {
            expected[r][c] = 28;
        }
    }
    EXPECT_EQ(LowpassGrey(rows, 9, 9), expected);
}

TEST(Lowpass, LastTwoColumnsAndTopTwoRowsRepeatTheLastWholeBlock) {
    const std::vector<std::vector<BYTE>> rows = {
        {0, 9, 18, 27, 36, 45},
        {9, 18, 27, 36, 45, 54},
        {18, 27, 36, 45, 54, 63},
        {27, 36, 45, 54, 63, 72},
    };
    // Block means: each anchors at min(position, size - 3), its bottom-left pixel.
    const std::vector<std::vector<BYTE>> expected = {
        {18, 27, 36, 45, 45, 45},
        {18, 27, 36, 45, 45, 45},
        {18, 27, 36, 45, 45, 45},
        {27, 36, 45, 54, 54, 54},
    };
    EXPECT_EQ(LowpassGrey(rows, 6, 4), expected);
}

struct SumExample {
    const char* name;
    BYTE value;
    BYTE shown;
};

class LowpassSums : public testing::TestWithParam<SumExample> {};

TEST_P(LowpassSums, ExtremeSumsGiveExtremeMeans) {
    const std::vector<std::vector<BYTE>> rows(5, std::vector<BYTE>(5, GetParam().value));
    EXPECT_EQ(LowpassGrey(rows, 5, 5),
              std::vector<std::vector<BYTE>>(5, std::vector<BYTE>(5, GetParam().shown)));
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, LowpassSums,
                         testing::Values(SumExample{"Sum0", 0, 0}, SumExample{"Sum2295", 255, 255}),
                         [](const testing::TestParamInfo<SumExample>& info) {
                             return info.param.name;
                         });

struct SmallExample {
    const char* name;
    std::vector<std::vector<BYTE>> rowsTopDown;
    std::uint32_t scaledWidth;
    std::uint32_t scaledHeight;
    std::vector<std::vector<BYTE>> shown;
};

class LowpassSmallPictures : public testing::TestWithParam<SmallExample> {};

// A picture narrower or lower than the block repeats its last column or row to fill it.
TEST_P(LowpassSmallPictures, BlockRepeatsTheLastColumnAndRow) {
    const SmallExample& example = GetParam();
    EXPECT_EQ(LowpassGrey(example.rowsTopDown, example.scaledWidth, example.scaledHeight),
              example.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Clamped, LowpassSmallPictures,
    testing::Values(
        // (10 + 40 + 40) * 3 / 9
        SmallExample{"OneRow", {{10, 40}}, 2, 1, {{30, 30}}},
        // bottom 30, top 90: (30 + 90 + 90) * 3 / 9
        SmallExample{"OneColumn", {{90}, {30}}, 1, 2, {{70}, {70}}},
        // (v00 + 2 v01 + 2 v10 + 4 v11) / 9 with row 0 at the bottom
        SmallExample{"TwoByTwo", {{30, 40}, {10, 20}}, 2, 2, {{30, 30}, {30, 30}}},
        SmallExample{"OnePixelEnlarged", {{77}}, 3, 2, {{77, 77, 77}, {77, 77, 77}}}),
    [](const testing::TestParamInfo<SmallExample>& info) { return info.param.name; });

TEST(Lowpass, ThirtyTwoBitPicturesAverageAllFourBytes) {
    std::vector<BYTE> row;
    for (BYTE k = 0; k < 3; ++k) {
        row.insert(row.end(), {static_cast<BYTE>(10 * k), 90, 200, static_cast<BYTE>(30 * k)});
    }
    const BitmapHandle picture = MakePicture(3, 3, 32, {row, row, row});
    GuardedTarget canvas(4, kCanvasFill);
    ASSERT_EQ(ScaleLowpass(picture.get(), 1, 1, 1, 1, 3, canvas.data(), nullptr), 1);
    EXPECT_EQ(canvas.Bytes(), (std::vector<BYTE>{10, 90, 200, 30}));
}

// A block of no pixels has no mean: it counts as the pixel itself, which is the nearest one.
TEST(Lowpass, BlockSizeZeroDrawsTheNearestPixel) {
    const BitmapHandle picture = MakeRandomPicture(7, 5, 8, 21);
    auto palette = GreyRamp();
    GuardedTarget lowpass(RowStride(17, 8) * 11, kCanvasFill);
    GuardedTarget nearest(RowStride(17, 8) * 11, kCanvasFill);
    ASSERT_EQ(ScaleLowpass(picture.get(), 17, 11, 17, 11, 0, lowpass.data(), palette.data()), 1);
    ASSERT_EQ(ScaleNearest(picture.get(), 17, 11, 17, 11, nearest.data(), palette.data()), 1);
    EXPECT_EQ(lowpass.Bytes(), nearest.Bytes());
    EXPECT_TRUE(lowpass.GuardsIntact());
}

}  // namespace
