// What a region render hands the scaler for a clip box.
//
// The scalers can render a region only within bounds: where the scaled picture is
// larger than the canvas the region must lie inside it, and where it fits they centre it
// in the region as the frame render centres it in the canvas. The strips that scrolling
// exposes meet them and are rendered as they stand. Any other clip box (a partial repaint,
// a box reaching past the picture after the window grew) is rendered through a scaler
// region that does meet them: the part of the picture it covers where the picture is
// larger, the canvas's whole extent where it fits, so the picture lands where the frame
// render put it; the region canvas takes the overlap and stays grey elsewhere.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>

struct RegionPlan {
    bool direct = false;  // the clip box is the scaler's region
    CRect scaler;         // view logical coordinates; empty when no picture pixel is covered
};

RegionPlan PlanRegion(const CRect& clip, std::uint32_t scaledWidth, std::uint32_t scaledHeight,
                      std::uint32_t canvasWidth, std::uint32_t canvasHeight);
