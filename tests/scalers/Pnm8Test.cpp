/*
 * Checks ScaleRowPnm8 and ScalePnm8 on 8-bit pictures, against results worked out by hand, against
 * the oracle and in a deep zoom. The scale counts in 4096ths: a source column brings that many
 * units and a destination pixel is full at 4096, so 8192 doubles a row and 2048 halves it. The
 * targets are GuardedTarget buffers of the exact size, whose guards show a write outside them.
 * Canvas rows lie bottom row first, while the examples are written top row first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "pixels/PixelLayout.h"
#include "scalers/DirectHarness.h"
#include "scalers/DirectOracle.h"
#include "scalers/Scalers.h"
#include "support/PictureDifference.h"
#include "support/TestPictures.h"

namespace {

struct RowExample {
    const char* name;
    std::vector<BYTE> source;
    std::uint32_t scale;
    std::vector<BYTE> shown;
};

class PnmRow8 : public testing::TestWithParam<RowExample> {};

TEST_P(PnmRow8, MergesColumns) {
    const RowExample& example = GetParam();
    // The target holds just the expected pixels, so one pixel too many lands in the guard.
    GuardedTarget row(example.shown.size(), 0);
    ScaleRowPnm8(example.source.data(), row.data(),
                 static_cast<std::uint32_t>(example.source.size()),
                 static_cast<std::uint32_t>(example.shown.size()), example.scale);
    EXPECT_EQ(row.Bytes(), example.shown);
    EXPECT_TRUE(row.GuardsIntact());
}

// ThreeToTwo has the scale 2 * 4096 / 3, cut to 2730. Its first pixel takes 2730 units of 0 and
// 1366 of 100: 136600 >> 12 = 33. The other 1364 units of 100 and 2730 of 200 make 4094, hence the
// 2 extra units of 200: (682800 + 2048) >> 12 = 167.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, PnmRow8,
    testing::Values(RowExample{"Doubled", {10, 200}, 8192, {10, 10, 200, 200}},
                    // 33 completes in the loop, truncated; 167 after it, rounded, with 2
                    // units of the last pixel
                    RowExample{"ThreeToTwo", {0, 100, 200}, 2730, {33, 167}},
                    RowExample{"PairToOne", {0, 255}, 2048, {127}},
                    RowExample{"SourceSize", {7, 0, 255, 31}, 4096, {7, 0, 255, 31}},
                    // (50 + 60 + 70 + 70 * 4093 + 2048) >> 12, then the last value
                    RowExample{"ScaleZeroCountsAsOne", {50, 60, 70}, 0, {70, 70}}),
    [](const testing::TestParamInfo<RowExample>& info) { return info.param.name; });

TEST(PnmRow8, NeverWritesPastTheDestinationCount) {
    // Scale 0 counted as 1 would complete two pixels from 8193 columns: only one is asked for.
    const std::vector<BYTE> source(8193, 90);
    // 8193 columns of 1 unit fill two pixels of 4096 units with 1 left over; the second pixel
    // would land in the guard behind this one-byte row.
    GuardedTarget row(1, 0);
    ScaleRowPnm8(source.data(), row.data(), 8193, 1, 0);
    EXPECT_EQ(row.Bytes(), std::vector<BYTE>{90});
    EXPECT_TRUE(row.GuardsIntact());
}

struct PictureExample {
    const char* name;
    std::vector<std::vector<BYTE>> rowsTopDown;
    std::uint32_t scaledWidth;
    std::uint32_t scaledHeight;
    std::vector<std::vector<BYTE>> shown;
};

class Pnm8Pictures : public testing::TestWithParam<PictureExample> {};

TEST_P(Pnm8Pictures, MergesRowsThenColumns) {
    const PictureExample& example = GetParam();
    const BitmapHandle picture = MakeGreyPicture(example.rowsTopDown);
    auto palette = GreyRamp();
    // Rows are padded to 4 bytes, so the three-pixel example has a stride of 4; the comparison
    // below leaves the padding out.
    const std::uint32_t stride = RowStride(example.scaledWidth, 8);
    GuardedTarget canvas(stride * example.scaledHeight, kCanvasFill);
    ASSERT_EQ(ScalePnm8(picture.get(), example.scaledWidth, example.scaledHeight,
                        example.scaledWidth, example.scaledHeight, canvas.data(), palette.data()),
              1);
    EXPECT_TRUE(canvas.GuardsIntact());
    std::vector<std::vector<BYTE>> shown;
    for (std::uint32_t r = example.scaledHeight; r-- > 0;) {
        shown.emplace_back(canvas.data() + r * stride,
                           canvas.data() + r * stride + example.scaledWidth);
    }
    EXPECT_EQ(shown, example.shown);
}

// The two directions round differently. ColumnToOne starts its sum at 2048 and reaches 524288,
// exactly 128 * 4096; RowToOne has no such half and cuts 127.5 to 127.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, Pnm8Pictures,
    testing::Values(
        // vertical pass 0 and 255, horizontal (0 + 255 * 2048) >> 12
        PictureExample{"TwoByTwoToOne", {{0, 255}, {0, 255}}, 1, 1, {{127}}},
        // (2048 + 2048 * 0 + 2048 * 255) >> 12, 0 at the bottom
        PictureExample{"ColumnToOne", {{255}, {0}}, 1, 1, {{128}}},
        PictureExample{"RowToOne", {{0, 255}}, 1, 1, {{127}}},
        PictureExample{"SourceSize", {{1, 2, 3}, {40, 50, 60}}, 3, 2, {{1, 2, 3}, {40, 50, 60}}}),
    [](const testing::TestParamInfo<PictureExample>& info) { return info.param.name; });

// More than 4096 source rows a scaled row: the vertical scale 0 counts as 1.
TEST(Pnm8, VerticalScaleZeroStaysInsideThePicture) {
    // 2 * 4096 / 9000 is below 1, so the integer scale comes out as 0.
    const BitmapHandle picture = MakeRandomPicture(3, 9000, 8, 5);
    auto palette = GreyRamp();
    const DirectGeometry geometry{2, 2, 4, 4};
    const auto scaler = [](FIBITMAP* s, std::uint32_t sw, std::uint32_t sh, std::uint32_t cw,
                           std::uint32_t ch, BYTE* bits,
                           RGBQUAD* p) { return ScalePnm8(s, sw, sh, cw, ch, bits, p); };
    const CanvasOutcome actual = RunOnCanvas(scaler, picture.get(), geometry, palette.data());
    const CanvasOutcome expected =
        ExpectedWindow(OraclePnm8, picture.get(), geometry, palette.data());
    EXPECT_EQ(actual.result, 1);
    EXPECT_TRUE(actual.guardsIntact);
    EXPECT_TRUE(SamePicture(actual.bytes, expected.bytes, RowStride(geometry.canvasWidth, 8)));
}

// Past 2^20 scaled pixels the scale no longer fits 32 bits: 1572864 * 4096 / 3 taken in 32
// bits would wrap and put the middle of the row beyond its last pixel.
TEST(Pnm8, DeepZoomKeepsItsScale) {
    const BitmapHandle picture = MakeGreyPicture({{10, 20, 30}});
    auto palette = GreyRamp();
    GuardedTarget canvas(8, kCanvasFill);
    // The true scale is 2^31, or 524288 scaled pixels a source column, so the window from pixel
    // 786428 lies wholly in the second column, value 20. The wrapped scale, 715827882, would end
    // the third column near pixel 524287, well before the window.
    ScaleRequest middle =
        FrameRequest(picture.get(), 1572864, 1, 8, 1, canvas.data(), palette.data());
    middle.region = 1;
    middle.regionWidth = 8;
    middle.regionHeight = 1;
    middle.regionLeft = 1572864 / 2 - 4;
    ASSERT_EQ(ScalePnm8(middle), 1);
    EXPECT_EQ(canvas.Bytes(), std::vector<BYTE>(8, 20));
    EXPECT_TRUE(canvas.GuardsIntact());
}

}  // namespace
