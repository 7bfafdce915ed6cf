#include "pixels/PixelLayout.h"
#include "scalers/Scalers.h"
#include "support/PictureDifference.h"
#include "tests/scalers/AreaHarness.h"

INSTANTIATE_TEST_SUITE_P(AreaMap, AreaScalerTest, testing::Values(kAreaMap));

namespace {

std::vector<BYTE> FirstRow(const Rendering& r, unsigned width) {
    return {r.target.data(), r.target.data() + width};
}

}  // namespace

TEST(AreaMap, ShrinkingGivesTheAreaShrinkBytes) {
    std::mt19937 random(7);
    for (int n = 0; n < 100; ++n) {
        const unsigned width = 1 + random() % 200, height = 1 + random() % 200;
        const float divisor = 1.0f + static_cast<float>(random() % 1000) / 50;
        const AreaGeometry g = RandomGeometry(random, width, height, divisor, n % 2);
        const unsigned bpp = std::array{1u, 8u, 24u, 32u}[n % 4];
        const BitmapHandle picture = MakeRandomPicture(width, height, bpp, random());
        auto palette = ScrambledPalette(random());
        SCOPED_TRACE(g.Describe());
        const Rendering map = Render(ScaleAreaMap, picture.get(), g, palette.data(), 0xA0);
        const Rendering shrink = Render(ScaleAreaShrink, picture.get(), g, palette.data(), 0xA0);
        const unsigned depth = CanvasDepth(bpp);
        ASSERT_TRUE(SamePicture(map.target.Bytes(), shrink.target.Bytes(),
                                RowStride(g.TargetWidth(), depth), depth / 8));
    }
}

// Enlarging, a destination pixel takes the source pixels under it by the part it covers:
// whole pixels are repeated, and only a pixel across a source edge mixes the two sides.
TEST(AreaMap, EnlargingKeepsEdgesSharp) {
    struct Row {
        const char* name;
        std::uint32_t scaledWidth;
        std::vector<BYTE> firstRow;
    };
    const Row rows[] = {
        {"divisor 0.5: no pixel straddles an edge", 4, {0, 0, 255, 255}},
        {"divisor 2/3: the middle pixel covers 5/16 of each", 3, {0, 128, 255}},
        {"divisor 1/20: a footprint below a sixteenth takes the pixel under it",
         40,
         {0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
          0,   0,   0,   0,   0,   0,   255, 255, 255, 255, 255, 255, 255, 255,
          255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
    };
    const BitmapHandle picture = MakeGreyPicture({{0, 255}, {0, 255}});
    for (const Row& row : rows) {
        auto palette = GreyRamp();
        const Rendering r =
            Render(ScaleAreaMap, picture.get(),
                   FullRender(row.scaledWidth, row.scaledWidth, row.scaledWidth, row.scaledWidth),
                   palette.data(), 0xA0);
        ASSERT_EQ(r.result, 1);
        EXPECT_EQ(FirstRow(r, row.scaledWidth), row.firstRow) << row.name;
    }
}
