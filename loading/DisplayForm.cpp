/*
 * Turns a picture of nearly any FreeImage type into bitmaps that the scalers can draw: a colour
 * plane and, where there is transparency, an 8-bit alpha plane with the colours premultiplied by
 * it. MakeDisplayForm uses the picture itself where it can and otherwise converts it, then applies
 * the colour profile, and only then splits off the alpha. The resulting DisplayForm frees the
 * bitmaps made for it but not the caller's picture, which must outlive it. MakeSavedForm shares
 * the type conversion for saving, and SavedFormNote words what was lost.
 */
#include "loading/DisplayForm.h"

#include "loading/ColourProfile.h"
#include "loading/Inks.h"
#include "pixels/MonochromeBits.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A global operator maps every pixel through one increasing curve, so a gradient stays a
// gradient and no halo forms; its logarithm keeps both the shadows and the highlights of a
// scene, and its gamma of 2.2 turns linear light into the screen's values.
constexpr FREE_IMAGE_TMO kToneMapping = FITMO_DRAGO03;

// The greys may stand in any order; GreyLevels sorts that out by looking each one up. No entries
// at all count as grey.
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
    // Inks have to be ruled out first: CMYK at 32 bits would otherwise pass for a colour picture
    // with alpha.
    if (FreeImage_GetImageType(picture) != FIT_BITMAP || HoldsInks(picture)) {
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
            return MonochromeBit(row, x);
        case 4:
            // The left pixel of a pair sits in the high half: for the byte 0x3A, x = 0 gives 3 and
            // x = 1 gives 10.
            return x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4;
        default:
            return row[x];
    }
}

// The ramp makes the new bitmap pass IsPlainGreyRamp, so its bytes are levels and need no lookup.
// Null when the allocation fails.
FIBITMAP* GreyRampBitmap(unsigned width, unsigned height) {
    FIBITMAP* levels = FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height), 8);
    if (levels) {
        RGBQUAD* ramp = FreeImage_GetPalette(levels);
        for (unsigned i = 0; i < 256; ++i) {
            ramp[i].rgbRed = ramp[i].rgbGreen = ramp[i].rgbBlue = static_cast<BYTE>(i);
        }
    }
    return levels;
}

// A grey palette's pictures become the grey levels that their entries name, under the ramp.
FIBITMAP* GreyLevels(FIBITMAP* picture) {
    const unsigned width = FreeImage_GetWidth(picture);
    const unsigned height = FreeImage_GetHeight(picture);
    const unsigned bpp = FreeImage_GetBPP(picture);
    FIBITMAP* levels = GreyRampBitmap(width, height);
    if (!levels) {
        return nullptr;
    }
    const RGBQUAD* palette = FreeImage_GetPalette(picture);
    const unsigned entries = FreeImage_GetColorsUsed(picture);
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* from = FreeImage_GetScanLine(picture, static_cast<int>(y));
        BYTE* to = FreeImage_GetScanLine(levels, static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x) {
            const unsigned index = PaletteIndex(from, x, bpp);
            // Red serves for all three channels because the caller has checked that they are
            // equal. If entry 7 is grey 200, a pixel of 7 becomes 200. An index past the palette
            // becomes black instead of reading beyond it.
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
            // A coloured palette cannot stay at 8 bits, because the scalers would show its indices
            // as grey levels.
            return FreeImage_ConvertTo24Bits(picture);
        case 16:
            return FreeImage_ConvertTo24Bits(picture);
        default:
            return nullptr;
    }
}

bool HasTransparentEntries(FIBITMAP* picture) {
    if (FreeImage_GetImageType(picture) != FIT_BITMAP || FreeImage_GetBPP(picture) > 8 ||
        !FreeImage_IsTransparent(picture)) {
        return false;
    }
    const BYTE* table = FreeImage_GetTransparencyTable(picture);
    const unsigned count = FreeImage_GetTransparencyCount(picture);
    // A table whose entries are all 255 hides nothing, so such a picture can keep the cheaper path
    // without a 32-bit copy.
    return table && std::any_of(table, table + count, [](BYTE a) { return a < 255; });
}

// Fourth bytes that all say 255 carry no transparency.
bool HasAlphaChannel(FIBITMAP* standard) {
    if (FreeImage_GetImageType(standard) != FIT_BITMAP || FreeImage_GetBPP(standard) != 32) {
        return false;
    }
    for (unsigned y = 0; y < FreeImage_GetHeight(standard); ++y) {
        const BYTE* row = FreeImage_GetScanLine(standard, static_cast<int>(y));
        for (unsigned x = 0; x < FreeImage_GetWidth(standard); ++x) {
            if (row[4 * x + FI_RGBA_ALPHA] < 255) {
                return true;
            }
        }
    }
    return false;
}

// Rounded to nearest, as the scalers round their averages.
BYTE Premultiplied(BYTE colour, BYTE alpha) {
    // Colour 200 at alpha 128 gives 25727 / 255 = 100. Alpha 255 leaves a colour unchanged and
    // alpha 0 makes it 0, so hidden colours cannot bleed into the averages when scaling.
    return static_cast<BYTE>((colour * alpha + 127) / 255);
}

// The two planes of a 32-bit picture with straight alpha. False when memory ran out; what was
// made is then released.
bool SplitAlpha(FIBITMAP* straight, FIBITMAP*& colour, FIBITMAP*& alpha) {
    const unsigned width = FreeImage_GetWidth(straight);
    const unsigned height = FreeImage_GetHeight(straight);
    colour = FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height), 24);
    alpha = GreyRampBitmap(width, height);
    // Either allocation may have failed alone. FreeImage_Unload accepts null, so both can be
    // released without asking which.
    if (!colour || !alpha) {
        FreeImage_Unload(colour);
        FreeImage_Unload(alpha);
        colour = alpha = nullptr;
        return false;
    }
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* from = FreeImage_GetScanLine(straight, static_cast<int>(y));
        BYTE* to = FreeImage_GetScanLine(colour, static_cast<int>(y));
        BYTE* coverage = FreeImage_GetScanLine(alpha, static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x, from += 4, to += 3) {
            const BYTE a = from[FI_RGBA_ALPHA];
            to[FI_RGBA_BLUE] = Premultiplied(from[FI_RGBA_BLUE], a);
            to[FI_RGBA_GREEN] = Premultiplied(from[FI_RGBA_GREEN], a);
            to[FI_RGBA_RED] = Premultiplied(from[FI_RGBA_RED], a);
            coverage[x] = a;
        }
    }
    return true;
}

// The alpha of a floating-point picture, which tone mapping leaves out.
FIBITMAP* FloatAlpha(FIBITMAP* picture) {
    const unsigned width = FreeImage_GetWidth(picture);
    const unsigned height = FreeImage_GetHeight(picture);
    FIBITMAP* alpha = GreyRampBitmap(width, height);
    if (!alpha) {
        return nullptr;
    }
    for (unsigned y = 0; y < height; ++y) {
        const auto* from =
            reinterpret_cast<const FIRGBAF*>(FreeImage_GetScanLine(picture, static_cast<int>(y)));
        BYTE* to = FreeImage_GetScanLine(alpha, static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x) {
            const float a = from[x].alpha;
            // Values outside 0 to 1 are clamped before the conversion to a byte, and NaN fails
            // both comparisons and becomes 0. An alpha of 0.5 gives 127.5, which rounds to 128.
            to[x] = a >= 1.0f ? 255 : a > 0.0f ? static_cast<BYTE>(std::lround(a * 255.0f)) : 0;
        }
    }
    return alpha;
}

// Premultiplies a 24-bit tone-mapped colour plane in place.
void PremultiplyInPlace(FIBITMAP* colour, FIBITMAP* alpha) {
    for (unsigned y = 0; y < FreeImage_GetHeight(colour); ++y) {
        BYTE* pixel = FreeImage_GetScanLine(colour, static_cast<int>(y));
        const BYTE* coverage = FreeImage_GetScanLine(alpha, static_cast<int>(y));
        for (unsigned x = 0; x < FreeImage_GetWidth(colour); ++x, pixel += 3) {
            for (int channel = 0; channel < 3; ++channel) {
                pixel[channel] = Premultiplied(pixel[channel], coverage[x]);
            }
        }
    }
}

// A profile describes the values of integer pictures; tone mapping already made screen values
// of floating-point ones.
bool ProfiledType(FIBITMAP* picture) {
    // The wider and signed integer types are left out too: StandardForm stretches their own range
    // over 0 to 255, after which a profile no longer describes the values.
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(picture);
    return type == FIT_BITMAP || type == FIT_UINT16 || type == FIT_RGB16 || type == FIT_RGBA16;
}

// Inks are shown through their profile; without one, or when it cannot be used, as FreeImage
// shows CMYK that it reads as RGB.
FIBITMAP* InkColours(FIBITMAP* inks) {
    // A failed conversion falls through to the plain one, so an unusable profile costs accuracy
    // but not the picture.
    if (ConversionToSrgb(inks) == SrgbConversion::kInks) {
        if (FIBITMAP* colour = InksToSrgb(inks, FreeImage_GetICCProfile(inks))) {
            return colour;
        }
    }
    return InksWithoutProfile(inks);
}

// Whether the profile's conversion applies to the standard bitmap: grey levels to 8 bits of
// grey, colours to 24 or 32 bits of them.
bool ConvertsStandard(SrgbConversion conversion, FIBITMAP* standard) {
    // The conversion is chosen from the original picture, but the bitmap may have changed its kind
    // since. A conversion for grey levels is skipped, for example, when the standard bitmap has 24
    // bits.
    const unsigned bpp = FreeImage_GetBPP(standard);
    switch (conversion) {
        case SrgbConversion::kColours:
            return bpp == 24 || bpp == 32;
        case SrgbConversion::kGreyLevels:
            return bpp == 8;
        default:
            return false;
    }
}

// A standard bitmap for a picture that the scalers cannot draw as it is; null when FreeImage
// cannot make one.
FIBITMAP* StandardForm(FIBITMAP* picture) {
    if (HoldsInks(picture)) {
        return InkColours(picture);
    }
    switch (FreeImage_GetImageType(picture)) {
        case FIT_BITMAP:
            return StandardBitmap(picture);
        case FIT_UINT16:
            return FreeImage_ConvertTo8Bits(picture);
        case FIT_RGB16:
            return FreeImage_ConvertTo24Bits(picture);
        case FIT_RGBA16:
            // The 32 bits carry the alpha on, so that HasAlphaChannel can find it afterwards.
            return FreeImage_ConvertTo32Bits(picture);
        case FIT_FLOAT:
        case FIT_RGBF:
        case FIT_RGBAF:
            // Two zeros ask for the operator's default parameters. The result has 24 bits, which
            // is why MakeDisplayForm fetches the alpha of FIT_RGBAF from the original.
            return FreeImage_ToneMapping(picture, kToneMapping, 0, 0);
        case FIT_INT16:
        case FIT_UINT32:
        case FIT_INT32:
        case FIT_DOUBLE:
            // TRUE stretches the picture's smallest to largest value over 0 to 255. With values
            // from -1000 to 3000, a 0 comes out near 64; without the stretch, most such values
            // would be clipped.
            return FreeImage_ConvertToStandardType(picture, TRUE);
        default:
            return nullptr;
    }
}

}  // namespace

// The types here must match those that StandardForm handles. True speaks for the type only: making
// the form can still fail, for instance for lack of memory.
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
    // m_colour may be the caller's own picture, which is not ours to unload.
    if (IsCopy()) {
        FreeImage_Unload(m_colour);
    }
    if (m_alpha) {
        FreeImage_Unload(m_alpha);
    }
}

DisplayForm::DisplayForm(DisplayForm&& other) noexcept
    : m_picture(std::exchange(other.m_picture, nullptr)),
      m_colour(std::exchange(other.m_colour, nullptr)),
      m_alpha(std::exchange(other.m_alpha, nullptr)) {}

DisplayForm& DisplayForm::operator=(DisplayForm&& other) noexcept {
    if (this != &other) {
        // The old bitmaps move into a local whose destructor releases them at the end of this
        // block. Without the test for self-assignment, an object moved onto itself would lose its
        // bitmaps.
        DisplayForm gone(std::move(*this));
        m_picture = std::exchange(other.m_picture, nullptr);
        m_colour = std::exchange(other.m_colour, nullptr);
        m_alpha = std::exchange(other.m_alpha, nullptr);
    }
    return *this;
}

// Counts the pixel rows that the form adds to the picture, padding included. A separate 24-bit
// plane of 101 by 10 has a pitch of 304 and takes 3040 bytes, and its alpha plane 104 times 10, or
// 1040.
std::size_t DisplayForm::Bytes() const {
    const auto bytesOf = [](FIBITMAP* bitmap) {
        return std::size_t{FreeImage_GetPitch(bitmap)} * FreeImage_GetHeight(bitmap);
    };
    return (IsCopy() ? bytesOf(m_colour) : 0) + (m_alpha ? bytesOf(m_alpha) : 0);
}

std::optional<DisplayForm> MakeDisplayForm(FIBITMAP* picture) {
    if (!CanDisplay(picture)) {
        return std::nullopt;
    }
    DisplayForm form;
    form.m_picture = picture;
    FIBITMAP* standard = nullptr;
    // Transparency is asked about first: a black and white picture with a transparent entry would
    // otherwise be drawn as it is and lose it.
    if (HasTransparentEntries(picture)) {
        standard = FreeImage_ConvertTo32Bits(picture);
    } else if (DrawnAsItIs(picture)) {
        standard = picture;
    } else {
        standard = StandardForm(picture);
    }
    if (!standard) {
        return std::nullopt;
    }
    // The profile describes straight colours, so it has to be applied before anything is
    // multiplied by alpha.
    if (ProfiledType(picture) && !HoldsInks(picture) &&
        ConvertsStandard(ConversionToSrgb(picture), standard)) {
        // ConvertToSrgb works on the bitmap it is given, so a picture that would be drawn directly
        // is cloned first to leave the caller's pixels alone.
        if (standard == picture) {
            standard = FreeImage_Clone(picture);
            if (!standard) {
                return std::nullopt;
            }
        }
        ConvertToSrgb(standard, FreeImage_GetICCProfile(picture));
    }
    if (FreeImage_GetImageType(picture) == FIT_RGBAF) {
        form.m_colour = standard;
        form.m_alpha = FloatAlpha(picture);
        // The colour plane already belongs to the form, whose destructor releases it on this
        // return.
        if (!form.m_alpha) {
            return std::nullopt;
        }
        PremultiplyInPlace(form.m_colour, form.m_alpha);
        return form;
    }
    if (!HasAlphaChannel(standard)) {
        form.m_colour = standard;
        return form;
    }
    const bool split = SplitAlpha(standard, form.m_colour, form.m_alpha);
    // Both planes are copies, so an intermediate bitmap is no longer needed, whether or not the
    // split succeeded. The caller's picture is spared.
    if (standard != picture) {
        FreeImage_Unload(standard);
    }
    if (!split) {
        return std::nullopt;
    }
    return form;
}

// Null has two meanings: an ordinary bitmap without inks needs no other form, and a conversion may
// have failed. A caller that must tell them apart has to look at the picture's type.
FIBITMAP* MakeSavedForm(FIBITMAP* picture) {
    if (!picture || (FreeImage_GetImageType(picture) == FIT_BITMAP && !HoldsInks(picture))) {
        return nullptr;
    }
    return StandardForm(picture);
}

std::string SavedFormNote(FIBITMAP* picture) {
    // Inks are tested before the type, since the switch below would describe such a picture by its
    // pixel size alone.
    if (HoldsInks(picture)) {
        return "BMP cannot hold the picture's CMYK inks: it was saved as it is shown, in sRGB "
               "colours of 8 bits a channel.";
    }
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
            // This also covers FIT_DOUBLE, which is described as pixels of 64 bits, and FIT_INT16,
            // as pixels of 16 bits.
            kind = "pixels of " + std::to_string(FreeImage_GetBPP(picture)) + " bits";
            break;
    }
    return "BMP cannot hold the picture's " + kind +
           ": it was saved as it is shown, at 8 bits a channel.";
}
