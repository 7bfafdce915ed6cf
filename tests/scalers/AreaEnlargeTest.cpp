/*
 * Runs the shared AreaScalerTest suite on the enlarging scaler with and without interpolation,
 * then checks colour channels and 1-bit sources by hand-worked rows. Enlarge renders a small
 * picture into a canvas and TargetRows cuts the result into rows for comparison.
 */
#include "scalers/Scalers.h"
#include "tests/scalers/AreaHarness.h"

INSTANTIATE_TEST_SUITE_P(AreaEnlarge, AreaScalerTest,
                         testing::Values(kAreaEnlarge, kAreaEnlargeUninterpolated));

namespace {

// The target's rows bottom-up, each `width` pixels of `bytes` bytes.
std::vector<std::vector<BYTE>> TargetRows(const Rendering& r, unsigned width, unsigned height,
                                          unsigned bytes, unsigned stride) {
    std::vector<std::vector<BYTE>> rows;
    for (unsigned i = 0; i < height; ++i) {
        // Rows start a stride apart, but only the pixel bytes are copied, so padding never enters
        // a comparison.
        const BYTE* row = r.target.data() + i * stride;
        rows.emplace_back(row, row + width * bytes);
    }
    return rows;
}

Rendering Enlarge(FIBITMAP* source, const AreaGeometry& g, int interpolate,
                  RGBQUAD* palette = nullptr) {
    // The ramp stands in when no palette is given. It is a local that must outlive the Render
    // call, which gets a pointer to its data.
    auto ramp = GreyRamp();
    const AreaScaler& scaler = interpolate ? kAreaEnlarge : kAreaEnlargeUninterpolated;
    return Render(scaler.production, source, g, palette ? palette : ramp.data(), 0xA0);
}

}  // namespace

// Red beside blue: each channel is interpolated on its own, so the step turns purple.
TEST(AreaEnlarge, InterpolatesColourChannelsSeparately) {
    struct Row {
        const char* name;
        unsigned bpp;
        std::vector<BYTE> redThenBlue;
        std::vector<BYTE> firstRow;
    };
    // Pixels are stored blue, green, red. Column 1 lies halfway between the two source pixels, so
    // blue and red both become 127.5, rounded to 128; columns 2 and 3 are plain blue.
    const Row rows[] = {
        {"24 bits", 24, {0, 0, 255, 255, 0, 0}, {0, 0, 255, 128, 0, 128, 255, 0, 0, 255, 0, 0}},
        {"32 bits: the fourth byte opaque",
         32,
         {0, 0, 255, 7, 255, 0, 0, 7},
         {0, 0, 255, 0xFF, 128, 0, 128, 0xFF, 255, 0, 0, 0xFF, 255, 0, 0, 0xFF}},
    };
    for (const Row& row : rows) {
        const BitmapHandle picture = MakePicture(2, 2, row.bpp, {row.redThenBlue, row.redThenBlue});
        const Rendering r = Enlarge(picture.get(), FullRender(4, 4, 4, 4), 1);
        const unsigned bytes = row.bpp / 8;
        EXPECT_EQ(TargetRows(r, 4, 1, bytes, 4 * bytes)[0], row.firstRow) << row.name;
    }
}

// 1-bit pixels are worth the red of palette entry 255 when lit and of entry 0 when not.
TEST(AreaEnlarge, ReadsOneBitSourcesThroughThePalette) {
    struct Row {
        bool minIsWhite;
        std::vector<BYTE> firstRow;
    };
    // The mixed column is (200 + 9) / 2 = 104.5, rounded to 105, whichever side is lit.
    const Row rows[] = {{false, {200, 105, 9, 9}}, {true, {9, 105, 200, 200}}};
    auto palette = GreyRamp();
    // Red is the third value. The other channels differ from it, so reading the wrong one would
    // change the row.
    palette[255] = RGBQUAD{1, 2, 200, 0};
    palette[0] = RGBQUAD{3, 4, 9, 0};
    for (const Row& row : rows) {
        // 0x80 sets only the leftmost pixel of each row. It counts as lit when min is black and as
        // unlit when min is white, which mirrors the expected row.
        const BitmapHandle picture = MakePicture(2, 2, 1, {{0x80}, {0x80}});
        const TightPicture source(picture.get(), row.minIsWhite);
        const Rendering r = Enlarge(source.get(), FullRender(4, 4, 4, 4), 1, palette.data());
        EXPECT_EQ(TargetRows(r, 4, 1, 1, 4)[0], row.firstRow)
            << (row.minIsWhite ? "min is white" : "min is black");
    }
}
