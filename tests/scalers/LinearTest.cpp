#include "scalers/Scalers.h"
#include "tests/scalers/AreaHarness.h"

INSTANTIATE_TEST_SUITE_P(Linear, AreaScalerTest, testing::Values(kLinear));

// Shrinking, Linear interpolates at each position instead of averaging the footprint.
TEST(Linear, InterpolatesWhenShrinking) {
    struct Row {
        const char* name;
        AreaScalerFunction scaler;
        std::vector<BYTE> firstRow;
    };
    const Row rows[] = {
        {"linear: position 1.5 lies between 100 and 200", ScaleLinear, {0, 150}},
        {"area shrink: the mean of 1.5 pixels, then the edge copy", ScaleAreaShrink, {33, 100}},
    };
    const BitmapHandle picture = MakeGreyPicture({{0, 100, 200}, {0, 100, 200}, {0, 100, 200}});
    for (const Row& row : rows) {
        auto palette = GreyRamp();
        const Rendering r =
            Render(row.scaler, picture.get(), FullRender(2, 2, 2, 2), palette.data(), 0xA0);
        EXPECT_EQ(std::vector<BYTE>(r.target.data(), r.target.data() + 2), row.firstRow)
            << row.name;
    }
}
