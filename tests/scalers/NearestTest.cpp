#include <gtest/gtest.h>

#include <vector>

#include "pixels/PixelLayout.h"
#include "scalers/DirectHarness.h"
#include "scalers/Scalers.h"
#include "support/TestPictures.h"

namespace {

struct RowMapExample {
    const char* name;
    std::uint32_t sourceRows;
    std::uint32_t scaledRows;
    std::vector<BYTE> rowMap;
    // The canvas row whose padding each row ends up with: a row fed by the same source row
    // as the row below is a copy of it, padding and all.
    std::vector<BYTE> paddingFrom;
};

class NearestRowMap : public testing::TestWithParam<RowMapExample> {};

TEST_P(NearestRowMap, MapsRowsAndCopiesRepeatedOnes) {
    const RowMapExample& example = GetParam();
    std::vector<std::vector<BYTE>> rows;
    for (std::uint32_t r = 0; r < example.sourceRows; ++r) {
        rows.push_back({static_cast<BYTE>(r)});
    }
    const BitmapHandle picture = MakePicture(1, example.sourceRows, 8, rows);
    auto palette = GreyRamp();
    // One pixel wide in a canvas four wide: both strides 4, so the picture sits at byte 0 and
    // bytes 1 to 3 of each row are padding that the scaler only ever copies.
    GuardedTarget canvas(4 * example.scaledRows, 0);
    for (std::uint32_t r = 0; r < example.scaledRows; ++r) {
        for (int b = 1; b < 4; ++b) {
            canvas.data()[4 * r + b] = static_cast<BYTE>(100 + r);
        }
    }
    ASSERT_EQ(ScaleNearest(picture.get(), 1, example.scaledRows, 4, example.scaledRows,
                           canvas.data(), palette.data()),
              1);
    ASSERT_TRUE(canvas.GuardsIntact());
    std::vector<BYTE> map, paddingFrom;
    for (std::uint32_t r = 0; r < example.scaledRows; ++r) {
        map.push_back(canvas.data()[4 * r]);
        paddingFrom.push_back(static_cast<BYTE>(canvas.data()[4 * r + 1] - 100));
    }
    EXPECT_EQ(map, example.rowMap);
    EXPECT_EQ(paddingFrom, example.paddingFrom);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, NearestRowMap,
    testing::Values(
        RowMapExample{"FourToEight", 4, 8, {0, 1, 1, 2, 2, 3, 3, 3}, {0, 1, 1, 3, 3, 5, 5, 5}},
        RowMapExample{"EightToFour", 8, 4, {0, 2, 4, 6}, {0, 1, 2, 3}},
        RowMapExample{"ThreeToSeven", 3, 7, {0, 0, 1, 1, 2, 2, 2}, {0, 0, 2, 2, 4, 4, 4}}),
    [](const testing::TestParamInfo<RowMapExample>& info) { return info.param.name; });

}  // namespace
