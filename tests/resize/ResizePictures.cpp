/*
 * Builds pictures in special formats from the random pixels of MakeRandomPicture, by giving them
 * other colour masks or another palette. The seed is passed through to that helper.
 */
#include "ResizePictures.h"

BitmapHandle MakeSixteenBitPicture(unsigned width, unsigned height, bool fiveSixFive,
                                   std::uint32_t seed) {
    BitmapHandle picture(
        FreeImage_AllocateT(FIT_BITMAP, static_cast<int>(width), static_cast<int>(height), 16,
                            fiveSixFive ? FI16_565_RED_MASK : FI16_555_RED_MASK,
                            fiveSixFive ? FI16_565_GREEN_MASK : FI16_555_GREEN_MASK,
                            fiveSixFive ? FI16_565_BLUE_MASK : FI16_555_BLUE_MASK));
    const BitmapHandle noise = MakeRandomPicture(width, height, 16, seed);
    for (unsigned y = 0; y < height; ++y) {
        auto* out =
            reinterpret_cast<WORD*>(FreeImage_GetScanLine(picture.get(), static_cast<int>(y)));
        const auto* in =
            reinterpret_cast<const WORD*>(FreeImage_GetScanLine(noise.get(), static_cast<int>(y)));
        for (unsigned x = 0; x < width; ++x) {
            // Both pictures have the same width and depth, so words copy one to one. 5-5-5 uses
            // only 15 bits: 0xFFFF is stored as 0x7FFF.
            out[x] = fiveSixFive ? in[x] : static_cast<WORD>(in[x] & 0x7FFF);
        }
    }
    return picture;
}

BitmapHandle MakeMinIsWhitePicture(unsigned width, unsigned height, std::uint32_t seed) {
    BitmapHandle picture = MakeRandomPicture(width, height, 1, seed);
    RGBQUAD* palette = FreeImage_GetPalette(picture.get());
    // The pointer leads into the picture's own palette, so these writes change what the bits mean
    // and leave the pixels alone: a 0 bit now shows white.
    palette[0] = {255, 255, 255, 0};
    palette[1] = {0, 0, 0, 0};
    return picture;
}
