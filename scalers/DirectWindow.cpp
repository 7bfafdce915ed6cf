/*
 * Works out in one call, for a single render, which part of the scaled picture is shown and at
 * what byte offset it lands, treating width and height independently.
 */
#include "scalers/DirectWindow.h"

#include "scalers/PixelLayout.h"

DirectWindow MakeDirectWindow(std::uint32_t scaledWidth, std::uint32_t scaledHeight,
                              std::uint32_t canvasWidth, std::uint32_t canvasHeight,
                              std::uint32_t canvasDepth, std::uint32_t alignment) {
    DirectWindow window;
    window.canvasStride = RowStride(canvasWidth, canvasDepth);
    window.scaledStride = RowStride(scaledWidth, canvasDepth);
    window.fitsWidth = scaledWidth <= canvasWidth;
    if (window.fitsWidth) {
        window.columns = scaledWidth;
        // Strides 300 and 200 with alignment 3 give 50, lowered to 48. The subtraction cannot
        // wrap, because the narrower picture has no longer stride.
        const std::uint32_t offset = (window.canvasStride - window.scaledStride) / 2;
        window.offset = offset - offset % alignment;
    } else {
        window.firstColumn = (scaledWidth - canvasWidth) / 2;
        window.columns = canvasWidth;
    }
    if (scaledHeight <= canvasHeight) {
        window.rows = scaledHeight;
        // Adds to the horizontal offset, which is still 0 when the picture is too wide.
        window.offset +=
            static_cast<std::size_t>((canvasHeight - scaledHeight) / 2) * window.canvasStride;
    } else {
        window.firstRow = (scaledHeight - canvasHeight) / 2;
        window.rows = canvasHeight;
    }
    return window;
}
