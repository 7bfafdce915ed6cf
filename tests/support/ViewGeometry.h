// The view's geometry as the tests state it, apart from the code that computes it.
#pragma once

#include <algorithm>
#include <cstdint>

// Where a frame render scrolls the view in a direction in which the scaled picture is larger
// than the canvas: the middle of the scroll range, which ends at 32767 pixels. Columns from the
// left, rows from the top; 0 where the picture fits.
inline std::uint32_t FrameScrollOf(std::uint32_t scaled, std::uint32_t canvas) {
    const std::uint32_t range = std::min<std::uint32_t>(scaled, 32767);
    return range > canvas ? (range - canvas) / 2 : 0;
}

// The scaled row, counted from the bottom, at the bottom of a frame's canvas: the frame's top
// row is the one its scroll position names.
inline std::uint32_t FrameBottomOf(std::uint32_t scaled, std::uint32_t canvas) {
    return scaled > canvas ? scaled - canvas - FrameScrollOf(scaled, canvas) : 0;
}
