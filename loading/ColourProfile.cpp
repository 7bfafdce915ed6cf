#include "loading/ColourProfile.h"

#include <lcms2.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};

Profile Open(const FIICCPROFILE* profile) {
    if (!profile || !profile->data || profile->size == 0) {
        return nullptr;
    }
    return Profile(cmsOpenProfileFromMem(profile->data, profile->size));
}

// Profiles of sRGB name themselves so; converting through one would change nothing but time.
bool IsSrgb(cmsHPROFILE profile) {
    char description[256] = {};
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", description,
                           sizeof description - 1);
    return std::strstr(description, "sRGB") != nullptr;
}

}  // namespace

bool IsReadableProfile(const void* data, std::size_t size) {
    if (!data || size == 0) {
        return false;
    }
    return Profile(cmsOpenProfileFromMem(data, static_cast<cmsUInt32Number>(size))) != nullptr;
}

bool NeedsConversionToSrgb(FIBITMAP* picture) {
    const FIICCPROFILE* embedded = FreeImage_GetICCProfile(picture);
    if (!embedded || (embedded->flags & FIICC_COLOR_IS_CMYK)) {
        return false;
    }
    const Profile profile = Open(embedded);
    return profile && cmsGetColorSpace(profile.get()) == cmsSigRgbData && !IsSrgb(profile.get());
}

bool ConvertToSrgb(FIBITMAP* bitmap, const FIICCPROFILE* embedded) {
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    if (FreeImage_GetImageType(bitmap) != FIT_BITMAP || (bpp != 24 && bpp != 32)) {
        return false;
    }
    const Profile from = Open(embedded);
    const Profile srgb(cmsCreate_sRGBProfile());
    if (!from || !srgb) {
        return false;
    }
    const cmsUInt32Number format = bpp == 32 ? TYPE_BGRA_8 : TYPE_BGR_8;
    const std::unique_ptr<void, TransformDeleter> transform(
        cmsCreateTransform(from.get(), format, srgb.get(), format, INTENT_PERCEPTUAL,
                           bpp == 32 ? cmsFLAGS_COPY_ALPHA : 0));
    if (!transform) {
        return false;
    }
    const unsigned width = FreeImage_GetWidth(bitmap);
    for (unsigned y = 0; y < FreeImage_GetHeight(bitmap); ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, static_cast<int>(y));
        cmsDoTransform(transform.get(), row, row, width);
    }
    return true;
}
