// Where a frame render puts things: the scaled picture, the canvas that the view shows of
// it, and the scroll sizes and positions that centre the view on the canvas.
#pragma once

#include "display/DisplayMessages.h"
#include "pixels/TargetWindow.h"

#include <cstdint>

struct FrameLayout {
    std::uint32_t scaledWidth = 0;
    std::uint32_t scaledHeight = 0;
    std::uint32_t canvasWidth = 0;
    std::uint32_t canvasHeight = 0;
    ScrollGeometry scroll;
    // The view's scroll position after the render: 0 where the view does not scroll.
    int originX = 0;
    int originY = 0;
};

// The view's size is the one measured when the worker started. A scroll bar appears where
// the scaled picture is larger than the whole view and takes its thickness off the canvas;
// a canvas side never drops below one pixel.
FrameLayout ComputeFrameLayout(std::uint32_t sourceWidth, std::uint32_t sourceHeight, float divisor,
                               int viewWidth, int viewHeight, int verticalScrollBarWidth,
                               int horizontalScrollBarHeight);
