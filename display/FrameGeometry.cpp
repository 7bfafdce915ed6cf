/*
 * Lays out a frame in a fixed order: the scaled sides from the divisor, the canvas from the view
 * less its scroll bars, then the window's start in each direction. The start depends on the canvas
 * left after the bars, so it comes last. Where a direction scrolls, the origin repeats the scroll
 * position.
 */
#include "display/FrameGeometry.h"

#include "display/Zoom.h"

#include <algorithm>

namespace {

std::uint32_t ViewSide(int side) {
    return static_cast<std::uint32_t>(std::max(side, 1));
}

// Signed 64-bit arithmetic keeps a bar thicker than the side from wrapping round: 10 less 17 gives
// 1.
std::uint32_t LessBar(std::uint32_t side, int bar) {
    const std::int64_t rest = static_cast<std::int64_t>(side) - std::max(bar, 0);
    return static_cast<std::uint32_t>(std::max<std::int64_t>(rest, 1));
}

}  // namespace

FrameLayout ComputeFrameLayout(std::uint32_t sourceWidth, std::uint32_t sourceHeight, float divisor,
                               int viewWidth, int viewHeight, int verticalScrollBarWidth,
                               int horizontalScrollBarHeight,
                               const std::optional<FrameAnchor>& anchor) {
    FrameLayout layout;
    layout.scaledWidth = ScaledSide(sourceWidth, divisor);
    layout.scaledHeight = ScaledSide(sourceHeight, divisor);

    const std::uint32_t width = ViewSide(viewWidth);
    const std::uint32_t height = ViewSide(viewHeight);
    layout.canvasWidth = width;
    layout.canvasHeight = height;
    // Both tests use the whole view, so one bar's thickness never brings in the other bar.
    if (layout.scaledWidth > width) {
        layout.canvasHeight = LessBar(height, horizontalScrollBarHeight);
    }
    if (layout.scaledHeight > height) {
        layout.canvasWidth = LessBar(width, verticalScrollBarWidth);
    }

    const std::uint32_t totalWidth = std::min(layout.scaledWidth, kScrollLimit);
    const std::uint32_t totalHeight = std::min(layout.scaledHeight, kScrollLimit);
    ScrollGeometry& scroll = layout.scroll;
    // The totals are last positions counted from 0: a side of 1000 gives 999.
    scroll.totalWidth = static_cast<int>(totalWidth) - 1;
    scroll.totalHeight = static_cast<int>(totalHeight) - 1;
    std::optional<std::uint32_t> startX;
    std::optional<std::uint32_t> startY;
    // Without an anchor both starts stay empty and FrameWindowStart chooses.
    if (anchor) {
        const int atX =
            anchor->atMiddle ? static_cast<int>(layout.canvasWidth / 2) : anchor->clientX;
        const int atY =
            anchor->atMiddle ? static_cast<int>(layout.canvasHeight / 2) : anchor->clientY;
        startX = WindowStartFor(anchor->point.x, atX, layout.scaledWidth, layout.canvasWidth);
        startY = WindowStartFor(anchor->point.y, atY, layout.scaledHeight, layout.canvasHeight);
    }
    if (layout.scaledWidth > layout.canvasWidth) {
        scroll.setHorizontal = true;
        scroll.horizontal =
            static_cast<int>(FrameWindowStart(layout.scaledWidth, layout.canvasWidth, startX));
        layout.originX = scroll.horizontal;
    }
    // Compares with the canvas, not the view: 590 rows in a 600-row view still get a vertical
    // position once a 17-pixel horizontal bar leaves 583.
    if (layout.scaledHeight > layout.canvasHeight) {
        scroll.setVertical = true;
        scroll.vertical =
            static_cast<int>(FrameWindowStart(layout.scaledHeight, layout.canvasHeight, startY));
        layout.originY = scroll.vertical;
    }
    return layout;
}
