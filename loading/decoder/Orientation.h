// The orientation a camera records beside its pixels (EXIF tag 274, values 1 to 8), applied
// once when the picture is decoded, so that everything after sees the upright picture.
#pragma once

#include <FreeImage.h>

// The orientation recorded for a picture that FreeImage loaded from `path`: its EXIF data, or
// for a TIFF the tag of the directory of its page (from 0), which FreeImage does not report. 1
// when none is recorded or the value is out of range.
unsigned RecordedOrientation(FIBITMAP* picture, FREE_IMAGE_FORMAT format, const char* path,
                             unsigned page);

// The upright form of `picture` under `orientation`: the picture itself, flipped in place, or
// a new bitmap that replaces it (the picture is then unloaded). Null when no memory was left
// for the new one; the picture is unloaded then too.
FIBITMAP* Upright(FIBITMAP* picture, unsigned orientation);
