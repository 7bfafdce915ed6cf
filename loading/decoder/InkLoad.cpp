/*
 * Settles what becomes of a loaded CMYK picture, in an order that matters: the inks are first put
 * the right way round, then kept or converted depending on the profile. A picture without inks
 * passes straight through. Whichever way it goes, the caller must go on with the returned pointer
 * alone, as the one passed in may have been unloaded.
 */
#include "loading/decoder/InkLoad.h"

#include "loading/ColourProfile.h"
#include "loading/Inks.h"
#include "loading/JpegMarkers.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using namespace jpeg_marker;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Photoshop writes a CMYK JPEG's inks inverted, 255 for none, and says so by its Adobe segment;
// without that segment the inks are stored as they are.
bool HasAdobeSegment(const char* path) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    std::array<BYTE, 2> start{};
    if (!file || std::fread(start.data(), 1, 2, file.get()) != 2 || start[0] != kPrefix ||
        start[1] != kStartOfImage) {
        return false;
    }
    for (;;) {
        std::array<BYTE, 4> head{};
        if (std::fread(head.data(), 1, 4, file.get()) != 4 || head[0] != kPrefix ||
            head[1] == kStartOfScan || head[1] == kEndOfImage) {
            return false;
        }
        // The length is stored high byte first and counts its own two bytes, hence the minimum of
        // 2 and the seek by length - 2: a length of 16 leaves 14 bytes to pass.
        const unsigned length = head[2] << 8 | head[3];
        if (length < 2) {
            return false;
        }
        if (head[1] == kAdobe) {
            std::array<char, 5> name{};
            return length >= 2 + name.size() &&
                   std::fread(name.data(), 1, name.size(), file.get()) == name.size() &&
                   std::memcmp(name.data(), "Adobe", name.size()) == 0;
        }
        if (std::fseek(file.get(), static_cast<long>(length) - 2, SEEK_CUR) != 0) {
            return false;
        }
    }
}

// FreeImage inverts every CMYK JPEG's inks, as if each had the Adobe segment.
void InvertInks(FIBITMAP* inks) {
    // The line's bytes without its padding, all of them ink samples of one byte each.
    const unsigned bytes = FreeImage_GetLine(inks);
    for (unsigned y = 0; y < FreeImage_GetHeight(inks); ++y) {
        BYTE* row = FreeImage_GetScanLine(inks, static_cast<int>(y));
        for (unsigned i = 0; i < bytes; ++i) {
            row[i] = static_cast<BYTE>(255 - row[i]);
        }
    }
}

}  // namespace

FIBITMAP* InksOnlyWithProfile(FIBITMAP* picture, FREE_IMAGE_FORMAT format, const char* path) {
    if (!HoldsInks(picture)) {
        return picture;
    }
    // A second inversion undoes the first, since 255 - (255 - x) = x. It must precede the
    // conversion below, which reads the same inks.
    if (format == FIF_JPEG && FreeImage_GetImageType(picture) == FIT_BITMAP &&
        !HasAdobeSegment(path)) {
        InvertInks(picture);
    }
    if (IsCmykProfile(FreeImage_GetICCProfile(picture))) {
        return picture;
    }
    FIBITMAP* colour = InksWithoutProfile(picture);
    if (colour) {
        FreeImage_SetDotsPerMeterX(colour, FreeImage_GetDotsPerMeterX(picture));
        FreeImage_SetDotsPerMeterY(colour, FreeImage_GetDotsPerMeterY(picture));
    }
    // The picture goes even when the conversion gave null, so a null result leaves the caller
    // nothing to free.
    FreeImage_Unload(picture);
    return colour;
}
