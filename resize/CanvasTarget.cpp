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

struct Axis {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    std::uint32_t offset = 0;
};

// The shown part of one direction; `offset` centres a picture that fits, in canvas units.
Axis Shown(std::uint32_t scaled, std::uint32_t canvas, std::uint32_t centred) {
    if (scaled > canvas) {
        return {(scaled - canvas) / 2, canvas, 0};
    }
    return {0, scaled, centred};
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

    std::uint32_t centred = 0;
    if (scaledWidth <= width) {
        centred = (target.stride - RowStride(scaledWidth, depth)) / 2;
        if (depth == 8 || depth == 24) {
            centred -= centred % 3;
        } else if (depth == 32) {
            centred -= centred % 4;
        }
    }
    const Axis across = Shown(scaledWidth, width, centred);
    const Axis down =
        Shown(scaledHeight, height, scaledHeight <= height ? (height - scaledHeight) / 2 : 0);

    target.left = across.first;
    target.width = across.count;
    target.bottom = down.first;
    target.height = down.count;
    target.origin =
        canvasBits + static_cast<std::size_t>(down.offset) * target.stride + across.offset;
    if (depth == 16) {
        target.packed = {PackChannel(masks.blue), PackChannel(masks.green), PackChannel(masks.red)};
    }
    return target;
}
