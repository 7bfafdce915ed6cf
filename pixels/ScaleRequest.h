// What a scaler is asked to draw: the whole window that a frame's canvas shows, or a region of
// the view. Every scaler takes one; the fixed argument lists in Scalers.h build it.
//
//   source              the picture, FIT_BITMAP, read only
//   scaledWidth/Height  size of the whole scaled picture (source / divisor + 0.5, truncated)
//   canvasWidth/Height  size of the last frame's canvas; in a region render they only tell
//                       whether the scaled picture is wider or taller than the view
//   targetBits          first byte of the target's bottom row
//   targetPalette       the target's 256-entry palette, read for 1-bit and 8-bit sources
//   region              0: the target is the canvas; otherwise it is the region canvas of
//                       regionWidth x regionHeight, whose top-left pixel shows scaled pixel
//                       (regionLeft, regionTop), top counted from the top of the picture
//   frameLeft/Top       a frame's window start where the picture is larger than the canvas:
//                       the view's scroll position (top counted from the top); the middle of
//                       the scroll range when empty
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <optional>

struct ScaleRequest {
    int region = 0;
    FIBITMAP* source = nullptr;
    std::uint32_t scaledWidth = 0;
    std::uint32_t scaledHeight = 0;
    std::uint32_t canvasWidth = 0;
    std::uint32_t canvasHeight = 0;
    BYTE* targetBits = nullptr;
    RGBQUAD* targetPalette = nullptr;
    std::uint32_t regionWidth = 0;
    std::uint32_t regionHeight = 0;
    std::uint32_t regionLeft = 0;
    std::uint32_t regionTop = 0;
    std::optional<std::uint32_t> frameLeft;
    std::optional<std::uint32_t> frameTop;

    std::uint32_t TargetWidth() const { return region ? regionWidth : canvasWidth; }
    std::uint32_t TargetHeight() const { return region ? regionHeight : canvasHeight; }
};

// A frame render's request: the canvas is the target.
inline ScaleRequest FrameRequest(FIBITMAP* source, std::uint32_t scaledWidth,
                                 std::uint32_t scaledHeight, std::uint32_t canvasWidth,
                                 std::uint32_t canvasHeight, BYTE* canvasBits,
                                 RGBQUAD* canvasPalette) {
    ScaleRequest request;
    request.source = source;
    request.scaledWidth = scaledWidth;
    request.scaledHeight = scaledHeight;
    request.canvasWidth = canvasWidth;
    request.canvasHeight = canvasHeight;
    request.targetBits = canvasBits;
    request.targetPalette = canvasPalette;
    return request;
}
