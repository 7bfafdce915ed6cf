// A picture with transparency, shown over a checkerboard of two neutral greys.
//
// The squares are fixed in the view's logical coordinates, not in the picture's: they keep
// their size on the screen at every zoom, and a scroll moves them with the pixels it moves,
// so the strip it exposes, rendered afterwards, continues them. The compositing runs on the
// target after the mode's scaler has drawn the premultiplied colour: the same mode's scaler
// draws the picture's alpha plane for the same window, and each target pixel becomes
// colour + (1 - alpha) × square. The paint then copies opaque pixels, as for any picture.
#pragma once

#include "display/RescaleModes.h"
#include "pixels/ScaleRequest.h"

#include <FreeImage.h>

#include <cstdint>

// The squares' side on the screen and their two greys.
constexpr int kCheckerSquare = 8;
constexpr BYTE kCheckerLight = 0xCC;
constexpr BYTE kCheckerDark = 0x80;

// The grey of the square at the view's logical point (x, y).
constexpr BYTE CheckerAt(int x, int y) {
    return ((x / kCheckerSquare) + (y / kCheckerSquare)) % 2 == 0 ? kCheckerLight : kCheckerDark;
}

// Composites `request`'s 24-bit target, which `mode`'s scaler has just drawn from the
// premultiplied colour, over the checkerboard; `alpha` is the picture's 8-bit alpha plane, and
// (left, top) the view's logical point of the target's top-left pixel. 0 when the alpha could
// not be drawn (memory, or a mode without a scaler); the target is then left as it was. A
// banded request (ScaleRequest::bandRows) composites the rows of its band alone.
int CompositeOverCheckerboard(RescaleMode mode, float divisor, const ScaleRequest& request,
                              FIBITMAP* alpha, int left, int top);
