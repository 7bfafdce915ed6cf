/*
 * Opens the ICC profile that came with a picture, works out whether its pixels need converting to
 * sRGB, and converts them. ConversionToSrgb only names the kind of conversion; ConvertToSrgb, for
 * colours and grey levels, and InksToSrgb, for CMYK, do the work. Both open the profile again and
 * check its colour space against the pixel layout, so neither relies on ConversionToSrgb having
 * run first. Profiles and transforms sit in owning pointers, so an early return releases them, and
 * nothing is kept between calls.
 */
#include "loading/ColourProfile.h"

#include "loading/Inks.h"

#include <lcms2.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// A conversion that moves no 8-bit value further than this changes nothing that shows.
constexpr int kUnchangedLevels = 1;

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

// Gives null both for a missing or empty profile and for one that LittleCMS rejects, so callers
// need a single test.
Profile Open(const FIICCPROFILE* profile) {
    if (!profile || !profile->data || profile->size == 0) {
        return nullptr;
    }
    return Profile(cmsOpenProfileFromMem(profile->data, profile->size));
}

// sRGB's grey: its tone curve over its white, the target of a grey picture's levels.
Profile SrgbGrey() {
    // In LittleCMS's order for curve type 4: exponent, slope and offset of the power part, slope
    // of the linear part, and the threshold between them. An input of 0.04 is below 0.04045 and is
    // divided by 12.92; 0.5 goes through the power.
    const cmsFloat64Number srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
    if (!curve) {
        return nullptr;
    }
    Profile grey(cmsCreateGrayProfile(cmsD50_xyY(), curve));
    // The profile holds its own copy of the curve, so this one is freed whether or not the profile
    // was made.
    cmsFreeToneCurve(curve);
    return grey;
}

// The sRGB profile that the picture's pixels are converted to: sRGB itself for colours and
// inks, its grey for grey levels.
Profile TargetFor(cmsColorSpaceSignature space) {
    return space == cmsSigGrayData ? SrgbGrey() : Profile(cmsCreate_sRGBProfile());
}

// Null when LittleCMS can make no such transform, which each caller tests. The profiles may be
// closed once the transform exists.
Transform Between(cmsHPROFILE from, cmsUInt32Number fromFormat, cmsHPROFILE to,
                  cmsUInt32Number toFormat, cmsUInt32Number flags = 0) {
    return Transform(cmsCreateTransform(from, fromFormat, to, toFormat, INTENT_PERCEPTUAL, flags));
}

// Judged by what the conversion does, not by what the profile calls itself: every grey level,
// or a lattice of colours, comes back within a level of itself.
bool ConversionChangesNothing(cmsHPROFILE profile, cmsColorSpaceSignature space) {
    const Profile target = TargetFor(space);
    std::vector<BYTE> samples;
    cmsUInt32Number format = TYPE_GRAY_8;
    if (space == cmsSigGrayData) {
        for (unsigned level = 0; level < 256; ++level) {
            samples.push_back(static_cast<BYTE>(level));
        }
    } else {
        format = TYPE_RGB_8;
        // Seven levels a channel give 343 colours, enough to sample the whole cube without
        // converting all 16.7 million.
        constexpr std::array<BYTE, 7> kLevels = {0, 32, 64, 128, 180, 230, 255};
        for (const BYTE red : kLevels) {
            for (const BYTE green : kLevels) {
                for (const BYTE blue : kLevels) {
                    samples.insert(samples.end(), {red, green, blue});
                }
            }
        }
    }
    const Transform transform = Between(profile, format, target.get(), format);
    // A profile that cannot be applied counts as changing nothing, so ConversionToSrgb answers
    // kNone and the picture is shown as it is.
    if (!transform) {
        return true;
    }
    std::vector<BYTE> converted(samples.size());
    // LittleCMS counts pixels, not bytes: 1029 colour samples are 343 pixels, 256 grey ones are
    // 256.
    const cmsUInt32Number channels = space == cmsSigGrayData ? 1 : 3;
    cmsDoTransform(transform.get(), samples.data(), converted.data(),
                   static_cast<cmsUInt32Number>(samples.size() / channels));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The bytes are promoted to int, so the difference may be negative without wrapping. 128
        // turned into 129 passes; 128 turned into 130 makes the conversion worth doing.
        if (std::abs(samples[i] - converted[i]) > kUnchangedLevels) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool IsReadableProfile(const void* data, std::size_t size) {
    if (!data || size == 0) {
        return false;
    }
    return Profile(cmsOpenProfileFromMem(data, static_cast<cmsUInt32Number>(size))) != nullptr;
}

bool IsCmykProfile(const FIICCPROFILE* embedded) {
    const Profile profile = Open(embedded);
    return profile && cmsGetColorSpace(profile.get()) == cmsSigCmykData;
}

SrgbConversion ConversionToSrgb(FIBITMAP* picture) {
    const Profile profile = Open(FreeImage_GetICCProfile(picture));
    if (!profile) {
        return SrgbConversion::kNone;
    }
    const cmsColorSpaceSignature space = cmsGetColorSpace(profile.get());
    // Inks are settled before the trial conversion, whose samples are only grey or RGB. A picture
    // of inks with a profile of another space is left alone.
    if (HoldsInks(picture)) {
        return space == cmsSigCmykData ? SrgbConversion::kInks : SrgbConversion::kNone;
    }
    if ((space != cmsSigRgbData && space != cmsSigGrayData) ||
        ConversionChangesNothing(profile.get(), space)) {
        return SrgbConversion::kNone;
    }
    return space == cmsSigGrayData ? SrgbConversion::kGreyLevels : SrgbConversion::kColours;
}

bool ConvertToSrgb(FIBITMAP* bitmap, const FIICCPROFILE* embedded) {
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    if (FreeImage_GetImageType(bitmap) != FIT_BITMAP || (bpp != 8 && bpp != 24 && bpp != 32)) {
        return false;
    }
    const Profile from = Open(embedded);
    if (!from) {
        return false;
    }
    const cmsColorSpaceSignature space = cmsGetColorSpace(from.get());
    // The profile must speak of the same channels as the pixels: grey for one byte, RGB for three
    // or four. The bytes of an 8-bit bitmap are taken as grey levels; its palette is not
    // consulted.
    if (space != (bpp == 8 ? cmsSigGrayData : cmsSigRgbData)) {
        return false;
    }
    const Profile to = TargetFor(space);
    const cmsUInt32Number format = bpp == 8 ? TYPE_GRAY_8 : bpp == 32 ? TYPE_BGRA_8 : TYPE_BGR_8;
    // LittleCMS skips extra channels unless told to copy them, hence the flag for the fourth byte
    // of a 32-bit pixel.
    const Transform transform =
        Between(from.get(), format, to.get(), format, bpp == 32 ? cmsFLAGS_COPY_ALPHA : 0);
    if (!transform) {
        return false;
    }
    const unsigned width = FreeImage_GetWidth(bitmap);
    for (unsigned y = 0; y < FreeImage_GetHeight(bitmap); ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, static_cast<int>(y));
        // One row at a time, because scan lines are padded to four bytes. Input and output share a
        // format, so a row can be overwritten as it is read.
        cmsDoTransform(transform.get(), row, row, width);
    }
    return true;
}

FIBITMAP* InksToSrgb(FIBITMAP* inks, const FIICCPROFILE* embedded) {
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(inks);
    // Four inks fit either a 32-bit bitmap, at a byte each, or FIT_RGBA16, at 16 bits each; any
    // other layout is refused.
    const bool eightBits = type == FIT_BITMAP && FreeImage_GetBPP(inks) == 32;
    if (!eightBits && type != FIT_RGBA16) {
        return nullptr;
    }
    const Profile from = Open(embedded);
    const Profile srgb(cmsCreate_sRGBProfile());
    if (!from || !srgb || cmsGetColorSpace(from.get()) != cmsSigCmykData) {
        return nullptr;
    }
    const Transform transform =
        Between(from.get(), eightBits ? TYPE_CMYK_8 : TYPE_CMYK_16, srgb.get(), TYPE_BGR_8);
    if (!transform) {
        return nullptr;
    }
    const unsigned width = FreeImage_GetWidth(inks);
    const unsigned height = FreeImage_GetHeight(inks);
    FIBITMAP* colour = FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height), 24);
    if (!colour) {
        return nullptr;
    }
    // Both bitmaps are addressed by the same scan line number, so the picture keeps its
    // orientation although the two pitches differ.
    for (unsigned y = 0; y < height; ++y) {
        cmsDoTransform(transform.get(), FreeImage_GetScanLine(inks, static_cast<int>(y)),
                       FreeImage_GetScanLine(colour, static_cast<int>(y)), width);
    }
    return colour;
}
