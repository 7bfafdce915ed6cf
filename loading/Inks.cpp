/*
 * Tells ink pictures by a flag of their profile and turns them into 24-bit colour by plain
 * arithmetic. One row loop serves 8-bit and 16-bit inks alike, through its template argument.
 */
#include "loading/Inks.h"

namespace {

template <typename Ink>
void ConvertRows(FIBITMAP* inks, FIBITMAP* colour) {
    // Of a 16-bit ink only the high byte counts: 0x80FF is read as 0x80.
    constexpr unsigned kDrop = sizeof(Ink) == 1 ? 0 : 8;
    const unsigned width = FreeImage_GetWidth(inks);
    for (unsigned y = 0; y < FreeImage_GetHeight(inks); ++y) {
        const auto* from =
            reinterpret_cast<const Ink*>(FreeImage_GetScanLine(inks, static_cast<int>(y)));
        BYTE* to = FreeImage_GetScanLine(colour, static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x, from += 4, to += 3) {
            // Black 155 leaves a paper of 100; cyan 55 then gives a red of (255 - 55) * 100 / 255
            // = 78.
            const unsigned paper = 255 - (from[3] >> kDrop);
            to[FI_RGBA_RED] = static_cast<BYTE>((255 - (from[0] >> kDrop)) * paper / 255);
            to[FI_RGBA_GREEN] = static_cast<BYTE>((255 - (from[1] >> kDrop)) * paper / 255);
            to[FI_RGBA_BLUE] = static_cast<BYTE>((255 - (from[2] >> kDrop)) * paper / 255);
        }
    }
}

}  // namespace

bool HoldsInks(FIBITMAP* picture) {
    const FIICCPROFILE* profile = picture ? FreeImage_GetICCProfile(picture) : nullptr;
    return profile && (profile->flags & FIICC_COLOR_IS_CMYK);
}

FIBITMAP* InksWithoutProfile(FIBITMAP* inks) {
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(inks);
    // The depth alone would not do, since FreeImage's 32-bit integer and float types have 32 bits
    // a pixel too.
    const bool eightBits = type == FIT_BITMAP && FreeImage_GetBPP(inks) == 32;
    if (!eightBits && type != FIT_RGBA16) {
        return nullptr;
    }
    FIBITMAP* colour = FreeImage_Allocate(static_cast<int>(FreeImage_GetWidth(inks)),
                                          static_cast<int>(FreeImage_GetHeight(inks)), 24);
    if (!colour) {
        return nullptr;
    }
    if (eightBits) {
        ConvertRows<BYTE>(inks, colour);
    } else {
        ConvertRows<WORD>(inks, colour);
    }
    return colour;
}
