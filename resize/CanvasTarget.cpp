#include "resize/CanvasTarget.h"

#include "scalers/PixelLayout.h"

#include <bit>

namespace {

// The nearest level of the mask's field: the field's largest value stands for 255.
std::array<WORD, 256> PackChannel(unsigned mask) {
    std::array<WORD, 256> levels{};
    if (mask == 0) {
        return levels;
    }
    const int shift = std::countr_zero(mask);
    const unsigned largest = mask >> shift;
    for (unsigned value = 0; value < 256; ++value) {
        levels[value] = static_cast<WORD>(((value * largest + 127) / 255) << shift);
    }
    return levels;
}

// Half the difference of the strides, lowered so that the picture starts on a whole pixel of
// three bytes (8 and 24 bits) or four (32 bits).
std::uint32_t CentredColumnBytes(std::uint32_t scaledWidth, std::uint32_t canvasWidth,
                                 std::uint32_t depth) {
    std::uint32_t h = (RowStride(canvasWidth, depth) - RowStride(scaledWidth, depth)) / 2;
    if (depth == 8 || depth == 24) {
        h -= h % 3;
    } else if (depth == 32) {
        h -= h % 4;
    }
    return h;
}

}  // namespace

CanvasTarget PlaceInCanvas(std::uint32_t scaledWidth, std::uint32_t scaledHeight, int canvasDepth,
                           int canvasWidth, int canvasHeight, BYTE* canvasBits,
                           const CanvasMasks& masks) {
    CanvasTarget target;
    if (canvasWidth <= 0 || canvasHeight <= 0 || canvasDepth <= 0) {
        return target;
    }
    const auto depth = static_cast<std::uint32_t>(canvasDepth == 1 ? 8 : canvasDepth);
    const auto width = static_cast<std::uint32_t>(canvasWidth);
    const auto height = static_cast<std::uint32_t>(canvasHeight);
    target.stride = RowStride(width, depth);
    target.pixelBytes = depth / 8;

    std::size_t offset = 0;
    if (scaledWidth > width) {
        target.left = (scaledWidth - width) / 2;
        target.width = width;
    } else {
        target.width = scaledWidth;
        offset += CentredColumnBytes(scaledWidth, width, depth);
    }
    if (scaledHeight > height) {
        target.bottom = (scaledHeight - height) / 2;
        target.height = height;
    } else {
        target.height = scaledHeight;
        offset += static_cast<std::size_t>((height - scaledHeight) / 2) * target.stride;
    }
    target.origin = canvasBits + offset;
    if (depth == 16) {
        target.packed = {PackChannel(masks.blue), PackChannel(masks.green), PackChannel(masks.red)};
    }
    return target;
}
