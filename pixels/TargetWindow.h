// Which window of the scaled picture a target shows, and where it lands in the target: the one
// placement rule of every scaler.
//
// A direction, horizontal or vertical, is windowed when the scaled picture is larger than the
// canvas in it. In a windowed direction the target shows a window of the scaled picture:
//   - a frame's canvas shows the window that starts at the view's scroll position, so that
//     the strips a later scroll exposes continue it: the start the request names
//     (FrameWindowStart), the middle of the scroll range (FrameScrollPosition) by default;
//   - a region shows the window it names, which must lie inside the scaled picture.
// In a direction that is not windowed, the whole scaled picture is centred in the target:
// vertically (target - scaled) / 2 rows above the bottom, horizontally half the difference of
// the row strides, lowered by the scaler family's alignment rule.
//
// A window's pixels are those of the whole scaled picture: scaled column firstColumn + j and
// scaled row firstRow + i (rows counted from the bottom), so any window is a crop of one
// render of the whole picture.
#pragma once

#include "pixels/ScaleRequest.h"

#include <cstddef>
#include <cstdint>
#include <optional>

// Scroll totals stop here: the view's scroll range is 16-bit.
constexpr std::uint32_t kScrollLimit = 32767;

// Where the frame render scrolls the view in a windowed direction: the middle of the scroll
// range, which is the scaled picture itself up to the scroll limit. Columns from the left,
// rows from the top.
constexpr std::uint32_t FrameScrollPosition(std::uint32_t scaled, std::uint32_t canvas) {
    const std::uint32_t total = scaled < kScrollLimit ? scaled : kScrollLimit;
    return total > canvas ? (total - canvas) / 2 : 0;
}

// The last scroll position of the view in a windowed direction: its scroll total is one less
// than the scaled picture, up to the scroll limit.
constexpr std::uint32_t LastScrollPosition(std::uint32_t scaled, std::uint32_t canvas) {
    const std::uint32_t total = scaled < kScrollLimit ? scaled : kScrollLimit;
    return total > canvas + 1 ? total - 1 - canvas : 0;
}

// A frame's window start in a windowed direction: the requested one, kept within the view's
// scroll range, or the middle of it.
constexpr std::uint32_t FrameWindowStart(std::uint32_t scaled, std::uint32_t canvas,
                                         const std::optional<std::uint32_t>& requested) {
    if (!requested) {
        return FrameScrollPosition(scaled, canvas);
    }
    const std::uint32_t last = LastScrollPosition(scaled, canvas);
    return *requested < last ? *requested : last;
}

// How a centred picture's first byte is lowered so that it starts on a whole pixel.
enum class Alignment {
    // A multiple of the pixel's bytes: 1 at 8 bits, 2 at 16, 3 at 24, 4 at 32.
    kWholePixel,
    // As if an 8-bit canvas held three-byte pixels: 3 at 8 and 24 bits, 4 at 32, none at 16.
    // The PNM and filtered scalers place their pictures so.
    kColourPixel,
};

struct TargetWindow {
    std::uint32_t firstColumn = 0;  // scaled column at the window's left edge
    std::uint32_t columns = 0;
    std::uint32_t firstRow = 0;  // scaled row, counted from the bottom, at the window's bottom
    std::uint32_t rows = 0;
    bool windowedHorizontally = false;
    bool windowedVertically = false;
    std::uint32_t targetStride = 0;
    std::uint32_t scaledStride = 0;  // a whole scaled row's stride at the canvas depth
    std::size_t offset = 0;          // bytes from the target bits to the window's first pixel

    bool Empty() const { return columns == 0 || rows == 0; }
};

// The window for a request at the canvas depth. Empty when the request breaks the callers'
// bounds: a region outside the scaled picture in a windowed direction, or a centred picture
// larger than its target. A band keeps the rows of the whole window that lie in it, so that
// every scaler draws bands as crops of its whole target.
std::optional<TargetWindow> PlaceTargetWindow(const ScaleRequest& request,
                                              std::uint32_t canvasDepth, Alignment alignment);
