// The FreeImage load flags the decoder adds to what the loader asks for.
#pragma once

#include <FreeImage.h>

// FreeImage's default JPEG load is libjpeg's fast integer transform without smooth chroma
// upsampling, visibly blockier at colour edges than what other viewers show.
inline int DecodeFlags(FREE_IMAGE_FORMAT format, int requested) {
    return format == FIF_JPEG  ? requested | JPEG_ACCURATE
           : format == FIF_GIF ? requested | GIF_PLAYBACK
                               : requested;
}
