/*
 * Turns a scaler's request into the rows and columns to draw and the byte where they start in the
 * target. Each direction is first placed on its own by PlaceSpan; PlaceTargetWindow then centres
 * what is smaller than the target, checks that it fits, and last cuts it to a band. Rows count
 * from the bottom throughout, so positions given from the top are converted before they are
 * placed.
 */
#include "pixels/TargetWindow.h"

#include "pixels/PixelLayout.h"

#include <algorithm>

namespace {

std::uint32_t AlignmentBytes(Alignment alignment, std::uint32_t depth) {
    if (alignment == Alignment::kColourPixel) {
        // The result is used as a divisor, so depths without a rule give 1, never 0.
        return depth == 8 || depth == 24 ? 3 : depth == 32 ? 4 : 1;
    }
    return depth >= 8 ? depth / 8 : 1;
}

struct Span {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    bool windowed = false;
    bool inside = true;
};

// `regionStart` counts from the low end of the scaled picture: its left, or its bottom.
Span PlaceSpan(std::uint32_t scaled, std::uint32_t canvas, bool region, std::uint32_t regionSize,
               std::int64_t regionStart, std::uint32_t frameStart) {
    Span span;
    // Compared with the canvas even for a region, so that a region shows the same placement as the
    // frame it belongs to.
    span.windowed = scaled > canvas;
    if (!span.windowed) {
        span.count = scaled;
    } else if (!region) {
        span.first = frameStart;
        span.count = canvas;
    } else {
        span.count = regionSize;
        // The start is signed and 64-bit, so a region reaching below the picture shows as negative
        // instead of wrapping around.
        span.inside = regionStart >= 0 && regionStart + regionSize <= scaled;
        span.first = span.inside ? static_cast<std::uint32_t>(regionStart) : 0;
    }
    return span;
}

}  // namespace

std::optional<TargetWindow> PlaceTargetWindow(const ScaleRequest& request,
                                              std::uint32_t canvasDepth, Alignment alignment) {
    const bool region = request.region != 0;
    const std::uint32_t scaledWidth = request.scaledWidth;
    const std::uint32_t scaledHeight = request.scaledHeight;
    const std::uint32_t canvasWidth = request.canvasWidth;
    const std::uint32_t canvasHeight = request.canvasHeight;

    const Span horizontal =
        PlaceSpan(scaledWidth, canvasWidth, region, request.regionWidth, request.regionLeft,
                  FrameWindowStart(scaledWidth, canvasWidth, request.frameLeft));
    // The scroll position counts rows from the top; the window's first row is its bottom one.
    const std::uint32_t frameBottom =
        scaledHeight > canvasHeight
            ? scaledHeight - canvasHeight -
                  FrameWindowStart(scaledHeight, canvasHeight, request.frameTop)
            : 0;
    // A region 200 rows high at top 100 of a 1000-row picture starts at row 1000 - 100 - 200 = 700
    // from the bottom.
    const Span vertical = PlaceSpan(
        scaledHeight, canvasHeight, region, request.regionHeight,
        std::int64_t{scaledHeight} - request.regionTop - std::int64_t{request.regionHeight},
        frameBottom);
    if (!horizontal.inside || !vertical.inside) {
        return std::nullopt;
    }

    TargetWindow window;
    window.firstColumn = horizontal.first;
    window.columns = horizontal.count;
    window.firstRow = vertical.first;
    window.rows = vertical.count;
    window.windowedHorizontally = horizontal.windowed;
    window.windowedVertically = vertical.windowed;

    const std::uint32_t targetWidth = request.TargetWidth();
    const std::uint32_t targetHeight = request.TargetHeight();
    window.targetStride = RowStride(targetWidth, canvasDepth);
    window.scaledStride = RowStride(scaledWidth, canvasDepth);
    std::uint32_t startByte = 0;
    if (scaledWidth < targetWidth) {
        // At 24 bits, 5 columns in a target of 10 have strides 16 and 32. Half the difference is
        // 8, lowered to 6, which is two whole pixels.
        startByte = (window.targetStride - window.scaledStride) / 2;
        startByte -= startByte % AlignmentBytes(alignment, canvasDepth);
    }
    const std::uint32_t startRow =
        scaledHeight < targetHeight ? (targetHeight - scaledHeight) / 2 : 0;
    const std::uint64_t rowBytes = (std::uint64_t{window.columns} * canvasDepth + 7) / 8;
    // Catches a picture that fits the canvas but not a smaller region target: such a direction is
    // not windowed, so its count is still the whole picture.
    if (startByte + rowBytes > window.targetStride ||
        std::uint64_t{startRow} + window.rows > targetHeight) {
        return std::nullopt;
    }
    std::uint32_t firstTargetRow = startRow;
    if (request.bandRows != 0) {
        const std::uint64_t bandEnd = std::uint64_t{request.bandBottom} + request.bandRows;
        const std::uint64_t windowEnd = std::uint64_t{startRow} + window.rows;
        // With the window on target rows 10 to 109 and a band of 40 rows from 50, drawing starts
        // at row 50, the window's first row moves up by 40, and 40 rows remain.
        firstTargetRow = std::max(startRow, request.bandBottom);
        const std::uint64_t end = std::min(bandEnd, windowEnd);
        if (end <= firstTargetRow) {
            // A band that misses the window is no error: the result has no rows and Empty() is
            // true, whereas nullopt means broken bounds.
            window.rows = 0;
            firstTargetRow = startRow;
        } else {
            window.firstRow += firstTargetRow - startRow;
            window.rows = static_cast<std::uint32_t>(end - firstTargetRow);
        }
    }
    window.offset = static_cast<std::size_t>(firstTargetRow) * window.targetStride + startByte;
    return window;
}
