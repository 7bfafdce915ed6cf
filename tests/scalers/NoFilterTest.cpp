#include "scalers/Scalers.h"
#include "tests/scalers/AreaHarness.h"

INSTANTIATE_TEST_SUITE_P(NoFilter, AreaScalerTest, testing::Values(kNoFilter));

// Every pixel is the source pixel under its position, shrinking or enlarging.
TEST(NoFilter, TakesThePixelUnderEachPosition) {
    struct Row {
        const char* name;
        std::uint32_t scaledSize;
        std::vector<BYTE> firstRow;
    };
    const Row rows[] = {
        {"divisor 1.5: positions 0 and 1.5", 2, {0, 100}},
        {"divisor 0.5: positions 0, 0.5, 1, 1.5, 2, 2.5", 6, {0, 0, 100, 100, 200, 200}},
    };
    const BitmapHandle picture = MakeGreyPicture({{0, 100, 200}, {0, 100, 200}, {0, 100, 200}});
    for (const Row& row : rows) {
        auto palette = GreyRamp();
        const Rendering r =
            Render(ScaleNoFilter, picture.get(),
                   FullRender(row.scaledSize, row.scaledSize, row.scaledSize, row.scaledSize),
                   palette.data(), 0xA0);
        EXPECT_EQ(std::vector<BYTE>(r.target.data(), r.target.data() + row.scaledSize),
                  row.firstRow)
            << row.name;
    }
}
