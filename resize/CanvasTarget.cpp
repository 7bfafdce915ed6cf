/*
 * Works out which part of a scaled picture the canvas shows and how its pixels are stored there.
 * PlaceInCanvas wraps a frame's canvas in a ScaleRequest and passes it to PlaceTarget, which
 * copies the window found by PlaceTargetWindow. For a 16-bit canvas it adds the tables from
 * PackChannel that StorePacked reads.
 */
#include "resize/CanvasTarget.h"

#include "pixels/TargetWindow.h"

#include <bit>

namespace {

// The nearest level of the mask's field: the field's largest value stands for 255.
std::array<WORD, 256> PackChannel(unsigned mask) {
    std::array<WORD, 256> levels{};
    // countr_zero(0) is the full width of the type, and a shift by that is undefined.
    if (mask == 0) {
        return levels;
    }
    const int shift = std::countr_zero(mask);
    const unsigned largest = mask >> shift;
    for (unsigned value = 0; value < 256; ++value) {
        // Adding 127 rounds to nearest: with a 5-bit field, 128 gives (128 * 31 + 127) / 255 = 16.
        levels[value] = static_cast<WORD>(((value * largest + 127) / 255) << shift);
    }
    return levels;
}

}  // namespace

std::optional<CanvasTarget> PlaceTarget(const ScaleRequest& request, int canvasDepth,
                                        const CanvasMasks& masks) {
    // Nothing to show is an empty target, while nullopt means that PlaceTargetWindow refused the
    // request.
    if (request.TargetWidth() == 0 || request.TargetHeight() == 0 || canvasDepth <= 0) {
        return CanvasTarget{};
    }
    // At depth 1, pixelBytes would come out as 0.
    const auto depth = static_cast<std::uint32_t>(canvasDepth == 1 ? 8 : canvasDepth);
    const auto window = PlaceTargetWindow(request, depth, Alignment::kColourPixel);
    if (!window) {
        return std::nullopt;
    }
    CanvasTarget target;
    target.left = window->firstColumn;
    target.width = window->columns;
    target.bottom = window->firstRow;
    target.height = window->rows;
    target.stride = window->targetStride;
    target.pixelBytes = depth / 8;
    target.origin = request.targetBits + window->offset;
    if (depth == 16) {
        target.packed = {PackChannel(masks.blue), PackChannel(masks.green), PackChannel(masks.red)};
    }
    return target;
}

CanvasTarget PlaceInCanvas(std::uint32_t scaledWidth, std::uint32_t scaledHeight, int canvasDepth,
                           int canvasWidth, int canvasHeight, BYTE* canvasBits,
                           const CanvasMasks& masks) {
    // A negative size would become a huge unsigned one in the casts below.
    if (canvasWidth <= 0 || canvasHeight <= 0) {
        return {};
    }
    const ScaleRequest request =
        FrameRequest(nullptr, scaledWidth, scaledHeight, static_cast<std::uint32_t>(canvasWidth),
                     static_cast<std::uint32_t>(canvasHeight), canvasBits, nullptr);
    return PlaceTarget(request, canvasDepth, masks).value_or(CanvasTarget{});
}
