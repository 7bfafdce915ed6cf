#include "loading/DisplayForm.h"

#include <utility>

namespace {

// A global operator maps every pixel through one increasing curve, so a gradient stays a
// gradient and no halo forms; its logarithm keeps both the shadows and the highlights of a
// scene, and its gamma of 2.2 turns linear light into the screen's values.
constexpr FREE_IMAGE_TMO kToneMapping = FITMO_DRAGO03;

bool IsGreyPalette(const RGBQUAD* palette, unsigned entries) {
    for (unsigned i = 0; i < entries; ++i) {
        if (palette[i].rgbRed != palette[i].rgbGreen || palette[i].rgbRed != palette[i].rgbBlue) {
            return false;
        }
    }
    return true;
}

// The scalers show an 8-bit pixel's byte as its grey level, whatever its palette says.
bool IsPlainGreyRamp(const RGBQUAD* palette) {
    for (unsigned i = 0; i < 256; ++i) {
        if (palette[i].rgbRed != i || palette[i].rgbGreen != i || palette[i].rgbBlue != i) {
            return false;
        }
    }
    return true;
}

// What the scalers draw as it is: 1-bit black and white either way round, 8-bit pixels under
// the plain grey ramp, 24 and 32 bits.
bool DrawnAsItIs(FIBITMAP* picture) {
    if (FreeImage_GetImageType(picture) != FIT_BITMAP) {
        return false;
    }
    switch (FreeImage_GetBPP(picture)) {
        case 1: {
            const FREE_IMAGE_COLOR_TYPE type = FreeImage_GetColorType(picture);
            return type == FIC_MINISBLACK || type == FIC_MINISWHITE;
        }
        case 8:
            return IsPlainGreyRamp(FreeImage_GetPalette(picture));
        case 24:
        case 32:
            return true;
        default:
            return false;
    }
}

unsigned PaletteIndex(const BYTE* row, unsigned x, unsigned bpp) {
    switch (bpp) {
        case 1:
            return (row[x / 8] >> (7 - x % 8)) & 1;
        case 4:
            return x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4;
        default:
            return row[x];
    }
}

// A grey palette's pictures become the grey levels that their entries name, under the ramp.
FIBITMAP* GreyLevels(FIBITMAP* picture) {
    const unsigned width = FreeImage_GetWidth(picture);
    const unsigned height = FreeImage_GetHeight(picture);
    const unsigned bpp = FreeImage_GetBPP(picture);
    FIBITMAP* levels = FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height), 8);
    if (!levels) {
        return nullptr;
    }
    RGBQUAD* ramp = FreeImage_GetPalette(levels);
    for (unsigned i = 0; i < 256; ++i) {
        ramp[i].rgbRed = ramp[i].rgbGreen = ramp[i].rgbBlue = static_cast<BYTE>(i);
    }
    const RGBQUAD* palette = FreeImage_GetPalette(picture);
    const unsigned entries = FreeImage_GetColorsUsed(picture);
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* from = FreeImage_GetScanLine(picture, static_cast<int>(y));
        BYTE* to = FreeImage_GetScanLine(levels, static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x) {
            const unsigned index = PaletteIndex(from, x, bpp);
            to[x] = index < entries ? palette[index].rgbRed : 0;
        }
    }
    return levels;
}

FIBITMAP* StandardBitmap(FIBITMAP* picture) {
    switch (FreeImage_GetBPP(picture)) {
        case 1:
        case 4:
        case 8:
            if (IsGreyPalette(FreeImage_GetPalette(picture), FreeImage_GetColorsUsed(picture))) {
                return GreyLevels(picture);
            }
            return FreeImage_ConvertTo24Bits(picture);
        case 16:
            return FreeImage_ConvertTo24Bits(picture);
        default:
            return nullptr;
    }
}

// A standard bitmap for a picture that the scalers cannot draw as it is; null when FreeImage
// cannot make one.
FIBITMAP* StandardForm(FIBITMAP* picture) {
    switch (FreeImage_GetImageType(picture)) {
        case FIT_BITMAP:
            return StandardBitmap(picture);
        case FIT_UINT16:
            return FreeImage_ConvertTo8Bits(picture);
        case FIT_RGB16:
            return FreeImage_ConvertTo24Bits(picture);
        case FIT_RGBA16:
            return FreeImage_ConvertTo32Bits(picture);
        case FIT_FLOAT:
        case FIT_RGBF:
        case FIT_RGBAF:
            return FreeImage_ToneMapping(picture, kToneMapping, 0, 0);
        case FIT_INT16:
        case FIT_UINT32:
        case FIT_INT32:
        case FIT_DOUBLE:
            return FreeImage_ConvertToStandardType(picture, TRUE);
        default:
            return nullptr;
    }
}

}  // namespace

bool CanDisplay(FIBITMAP* picture) {
    if (!picture) {
        return false;
    }
    switch (FreeImage_GetImageType(picture)) {
        case FIT_BITMAP:
        case FIT_UINT16:
        case FIT_INT16:
        case FIT_UINT32:
        case FIT_INT32:
        case FIT_FLOAT:
        case FIT_DOUBLE:
        case FIT_RGB16:
        case FIT_RGBA16:
        case FIT_RGBF:
        case FIT_RGBAF:
            return true;
        default:
            return false;
    }
}

DisplayForm::~DisplayForm() {
    if (IsCopy()) {
        FreeImage_Unload(m_colour);
    }
}

DisplayForm::DisplayForm(DisplayForm&& other) noexcept
    : m_picture(std::exchange(other.m_picture, nullptr)),
      m_colour(std::exchange(other.m_colour, nullptr)) {}

DisplayForm& DisplayForm::operator=(DisplayForm&& other) noexcept {
    if (this != &other) {
        DisplayForm gone(std::move(*this));
        m_picture = std::exchange(other.m_picture, nullptr);
        m_colour = std::exchange(other.m_colour, nullptr);
    }
    return *this;
}

std::size_t DisplayForm::Bytes() const {
    return IsCopy() ? std::size_t{FreeImage_GetPitch(m_colour)} * FreeImage_GetHeight(m_colour) : 0;
}

std::optional<DisplayForm> MakeDisplayForm(FIBITMAP* picture) {
    if (!CanDisplay(picture)) {
        return std::nullopt;
    }
    DisplayForm form;
    form.m_picture = picture;
    if (DrawnAsItIs(picture)) {
        form.m_colour = picture;
        return form;
    }
    form.m_colour = StandardForm(picture);
    if (!form.m_colour) {
        return std::nullopt;
    }
    return form;
}

FIBITMAP* MakeSavedForm(FIBITMAP* picture) {
    if (!picture || FreeImage_GetImageType(picture) == FIT_BITMAP) {
        return nullptr;
    }
    return StandardForm(picture);
}

std::string SavedFormNote(FIBITMAP* picture) {
    std::string kind;
    switch (FreeImage_GetImageType(picture)) {
        case FIT_UINT16:
        case FIT_RGB16:
        case FIT_RGBA16:
            kind = "16 bits a channel";
            break;
        case FIT_FLOAT:
        case FIT_RGBF:
        case FIT_RGBAF:
            kind = "floating-point pixels";
            break;
        default:
            kind = "pixels of " + std::to_string(FreeImage_GetBPP(picture)) + " bits";
            break;
    }
    return "BMP cannot hold the picture's " + kind +
           ": it was saved as it is shown, at 8 bits a channel.";
}
