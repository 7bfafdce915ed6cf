// Where a frame render puts things: the scaled picture, the canvas that the view shows of
// it, and the scroll sizes and positions that put the canvas's window in the view.
#pragma once

#include "display/DisplayMessages.h"
#include "display/FramePlacement.h"
#include "pixels/TargetWindow.h"

#include <cstdint>
#include <optional>

// A picture point that the frame keeps at a client point: the canvas's middle, or the given one.
struct FrameAnchor {
    PicturePoint point;
    bool atMiddle = true;
    int clientX = 0;
    int clientY = 0;
};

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

// The view's size is its whole area, scroll bars included, as measured for this render. A
// scroll bar appears where the scaled picture is larger than the whole view and takes its
// thickness off the canvas; a canvas side never drops below one pixel. Without an anchor the
// window is the middle of the scaled picture.
FrameLayout ComputeFrameLayout(std::uint32_t sourceWidth, std::uint32_t sourceHeight, float divisor,
                               int viewWidth, int viewHeight, int verticalScrollBarWidth,
                               int horizontalScrollBarHeight,
                               const std::optional<FrameAnchor>& anchor = std::nullopt);
