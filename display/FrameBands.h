// A frame's canvas drawn in bands of rows on the band threads. Each band is the same request
// restricted to its rows (ScaleRequest::bandBottom), so the canvas holds the bytes of one
// draw of the whole target whatever the number of bands.
#pragma once

#include "display/RescaleModes.h"
#include "pixels/ScaleRequest.h"

#include <FreeImage.h>

// The threads that draw a frame, the display worker's included: by default the cores the
// program may run on, at most kMostBandThreads. Set to 1 for a frame on the worker's thread alone;
// 0 restores the default.
constexpr unsigned kMostBandThreads = 8;
void SetBandThreads(unsigned threads);
unsigned BandThreads();
// BandThreads, at most the mode's own most (RescaleModeEntry::mostBandThreads).
unsigned FrameThreads(RescaleMode mode);

// A picture's alpha plane and the view's logical point of the target's top-left pixel: each
// band is composited over the checkerboard (Checkerboard.h) after it is drawn, so a banded
// frame with transparency holds the bytes of one whole draw and composite too.
struct FrameAlpha {
    FIBITMAP* plane = nullptr;
    int left = 0;
    int top = 0;
};

// How many bands a frame of this request is cut into in this mode: one for the modes whose
// draw is not a function of its rows alone, for the colour or for the alpha plane.
unsigned FrameBandCount(RescaleMode mode, const ScaleRequest& request, FIBITMAP* alpha = nullptr);

// ScaleInMode over `bands` bands of the request's target rows, each composited over the
// checkerboard when `alpha` has a plane; 1 when every band drew.
int ScaleInBands(RescaleMode mode, float divisor, const ScaleRequest& request, unsigned bands,
                 const FrameAlpha& alpha = {});
