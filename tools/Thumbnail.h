// Thumbnails for file managers: the picture fitted into N × N by the viewer's own scaler, with
// nothing around it, and the PNG file that the desktop's thumbnail cache reads.
#pragma once

#include "display/RescaleModes.h"
#include "pixels/BitmapHandle.h"

#include <FreeImage.h>

#include <string>

// The picture at the divisor that fits it into side × side (the viewer's fit, which never
// enlarges: a smaller picture stays at its own size), drawn by the rescale mode's scaler into a
// canvas of exactly the scaled picture's size, and converted to 24-bit RGB as the screen shows
// it. The picture is what the display draws: a display form's colour, and its alpha plane when
// it has one, over the viewer's checkerboard. Null when the scaler fails.
BitmapHandle RenderThumbnail(FIBITMAP* picture, RescaleMode mode, int side,
                             FIBITMAP* alpha = nullptr);

// What a thumbnail file says of its picture, as tEXt chunks: Thumb::URI, Thumb::MTime (seconds
// since the epoch) and Thumb::Size (bytes) of the picture file, Thumb::Image::Width and
// Thumb::Image::Height of the picture, and Software.
struct ThumbnailOrigin {
    std::string uri;
    long long mtime = 0;
    long long size = 0;
    unsigned width = 0;
    unsigned height = 0;
    std::string software;
};

// Reads the picture file's modification time and size; false when it cannot be read.
bool ReadThumbnailOrigin(const std::string& picturePath, ThumbnailOrigin& origin);

// Writes thumbnail as a PNG file with the origin's keys; false when it cannot be written. An
// empty regular file at path gets the thumbnail written into it; any other file at path is
// replaced only once the new one is whole. URI and software must be Latin-1, as URIs are.
bool SaveThumbnail(FIBITMAP* thumbnail, const ThumbnailOrigin& origin, const std::string& path);
