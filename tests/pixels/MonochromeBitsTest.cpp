#include "pixels/MonochromeBits.h"

#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pixels 0, 2 and 15 of a 16-pixel row, written as a reader of the file format sees them.
constexpr BYTE kRow[] = {0b10100000, 0b00000001};

std::string LitPixels(bool whiteIsZero) {
    std::string lit;
    for (std::size_t x = 0; x < 16; ++x) {
        lit += MonochromeLit(kRow, x, whiteIsZero) ? '#' : '.';
    }
    return lit;
}

}  // namespace

TEST(MonochromeBits, TheLeftmostPixelIsTheHighBit) {
    EXPECT_EQ(LitPixels(false), "#.#............#");
    EXPECT_EQ(MonochromeMask(0), 0x80u);
    EXPECT_EQ(MonochromeMask(7), 0x01u);
    EXPECT_EQ(MonochromeMask(10), 0x20u);
}

TEST(MonochromeBits, AMinIsWhitePictureLightsItsClearBits) {
    EXPECT_EQ(LitPixels(true), ".#.############.");
}

// FreeImage names the colour type by the palette: black first, or white first.
TEST(MonochromeBits, WhiteIsZeroFollowsThePalette) {
    const BitmapHandle picture = MakePicture(8, 1, 1);
    EXPECT_FALSE(WhiteIsZero(picture.get()));
    RGBQUAD* palette = FreeImage_GetPalette(picture.get());
    palette[0] = RGBQUAD{255, 255, 255, 0};
    palette[1] = RGBQUAD{0, 0, 0, 0};
    EXPECT_TRUE(WhiteIsZero(picture.get()));
}
