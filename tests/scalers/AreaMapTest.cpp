/*
 * Checks that the area map and the area shrink give identical targets when nothing is enlarged,
 * and enters the map into the shared property tests.
 */
#include "pixels/PixelLayout.h"
#include "scalers/Scalers.h"
#include "support/PictureDifference.h"
#include "tests/scalers/AreaHarness.h"

INSTANTIATE_TEST_SUITE_P(AreaMap, AreaScalerTest, testing::Values(kAreaMap));

TEST(AreaMap, ShrinkingGivesTheAreaShrinkBytes) {
    std::mt19937 random(7);
    for (int n = 0; n < 100; ++n) {
        const unsigned width = 1 + random() % 200, height = 1 + random() % 200;
        // Divisors run from 1 to 20.98, so neither scaled side exceeds its source side.
        const float divisor = 1.0f + static_cast<float>(random() % 1000) / 50;
        const AreaGeometry g = RandomGeometry(random, width, height, divisor, n % 2);
        // Full renders get 1 and 24 bits, region renders 8 and 32, since n % 2 picks the render.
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
