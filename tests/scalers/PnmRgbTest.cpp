/*
 * Checks ScaleRowPnmRgb on single rows of 2, 3 and 4 bytes a pixel against results worked out by
 * hand. Each example's source goes through the scaler into a guarded target prefilled with 0xEE,
 * so a byte the scaler skips still shows that value. The whole target is then compared, untouched
 * bytes included.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pixels/PixelLayout.h"
#include "scalers/DirectHarness.h"
#include "scalers/Scalers.h"
#include "support/TestPictures.h"

namespace {

// The 8-bit row tests have a RowExample with other members; the unnamed namespace keeps the two
// types apart when both are linked into one program.
struct RowExample {
    const char* name;
    std::uint32_t bytesPerPixel;
    std::vector<BYTE> source;
    std::uint32_t destinationCount;
    std::uint32_t scale;
    std::vector<BYTE> shown;  // the destination, starting as 0xEE
};

class PnmRowRgb : public testing::TestWithParam<RowExample> {};

TEST_P(PnmRowRgb, MergesEachChannelOnItsOwn) {
    const RowExample& example = GetParam();
    GuardedTarget row(example.shown.size(), 0xEE);
    // The scaler takes pixel counts, not bytes: 9 source bytes at 3 a pixel are 3 columns. The
    // maximum with 1 keeps the division defined for a pixel size of 0.
    ScaleRowPnmRgb(example.source.data(), row.data(),
                   static_cast<std::uint32_t>(example.source.size() /
                                              std::max<std::uint32_t>(example.bytesPerPixel, 1)),
                   example.destinationCount, example.scale, example.bytesPerPixel);
    EXPECT_EQ(row.Bytes(), example.shown);
    EXPECT_TRUE(row.GuardsIntact());
}

// In ThreeToTwo the green bytes 200, 100, 0 give (200 * 2730 + 100 * 1366) >> 12 = 166, cut from
// 166.65.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, PnmRowRgb,
    testing::Values(
        RowExample{"Doubled",
                   3,
                   {10, 0, 255, 200, 100, 0},
                   4,
                   8192,
                   {10, 0, 255, 10, 0, 255, 200, 100, 0, 200, 100, 0}},
        RowExample{"ThreeToTwo",
                   3,
                   {0, 200, 0, 100, 100, 100, 200, 0, 200},
                   2,
                   2730,
                   {33, 166, 33, 167, 33, 167}},
        // The fourth byte of each destination pixel is left alone.
        RowExample{
            "FourBytesAPixel", 4, {0, 255, 9, 1, 255, 0, 9, 2}, 1, 2048, {127, 127, 9, 0xEE}},
        // Two bytes a pixel hold no blue, green and red bytes: nothing is drawn.
        RowExample{"TwoBytesAPixel", 2, {1, 2, 3, 4}, 2, 4096, {0xEE, 0xEE, 0xEE, 0xEE}}),
    [](const testing::TestParamInfo<RowExample>& info) { return info.param.name; });

}  // namespace
