// The part of the scaled picture that a direct scaler draws in a full render, and where it
// lands in the canvas.
//
// In a direction in which the scaled picture fits the canvas, the whole of it is centred:
// horizontally on row strides, the byte offset lowered to a multiple of `alignment` so that
// every pixel starts on a canvas pixel; vertically on rows. In a direction in which it is
// larger, the canvas shows the window that the area scalers show and to which the frame render
// scrolls: (scaled - canvas) / 2 columns lie to its left and (scaled - canvas) / 2 rows below
// it, rows counted from the bottom.
#pragma once

#include <cstddef>
#include <cstdint>

struct DirectWindow {
    std::uint32_t firstColumn = 0;  // scaled-picture column drawn at the window's left edge
    std::uint32_t columns = 0;
    std::uint32_t firstRow = 0;  // scaled-picture row, from the bottom, at the window's bottom
    std::uint32_t rows = 0;
    bool fitsWidth = true;
    std::uint32_t canvasStride = 0;
    std::uint32_t scaledStride = 0;
    std::size_t offset = 0;  // bytes from the canvas bits to the window's first pixel
};

// The alignment that starts every colour pixel on a whole pixel (3 bytes at 24 bits, 4 at 32);
// pixels of a byte or less need none.
constexpr std::uint32_t WholePixelAlignment(std::uint32_t canvasDepth) {
    return canvasDepth >= 24 ? canvasDepth / 8 : 1;
}

DirectWindow MakeDirectWindow(std::uint32_t scaledWidth, std::uint32_t scaledHeight,
                              std::uint32_t canvasWidth, std::uint32_t canvasHeight,
                              std::uint32_t canvasDepth, std::uint32_t alignment);
