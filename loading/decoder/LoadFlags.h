// The FreeImage load flags the decoder adds to what the loader asks for.
#pragma once

#include <FreeImage.h>

// FreeImage's default JPEG load is libjpeg's fast integer transform without smooth chroma
// upsampling, visibly blockier at colour edges than what other viewers show. An icon of 8 bits
// or fewer comes without the AND mask that makes its corners transparent, unless that becomes
// alpha. A GIF's block comes as its own rectangle, as the loader wants it: FreeImage's playback
// onto the logical screen would decode every block before it. CMYK comes as RGB without its
// profile unless the inks are asked for (InkLoad.h).
inline int DecodeFlags(FREE_IMAGE_FORMAT format, int requested) {
    switch (format) {
        case FIF_JPEG:
            return requested | JPEG_ACCURATE | JPEG_CMYK;
        case FIF_TIFF:
            return requested | TIFF_CMYK;
        case FIF_ICO:
            return requested | ICO_MAKEALPHA;
        default:
            return requested;
    }
}
