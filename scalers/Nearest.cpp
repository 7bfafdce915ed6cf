// Rescale mode Nearest: every pixel takes the value of the one source pixel nearest to it.

#include <cstring>
#include <new>

#include "scalers/DirectWindow.h"
#include "scalers/GreyLevels.h"
#include "scalers/NearestMap.h"
#include "scalers/PixelLayout.h"
#include "scalers/Scalers.h"

int ScaleNearest(FIBITMAP* source, std::uint32_t scaledWidth, std::uint32_t scaledHeight,
                 std::uint32_t canvasWidth, std::uint32_t canvasHeight, BYTE* canvasBits,
                 RGBQUAD* canvasPalette) {
    const unsigned depth = FreeImage_GetBPP(source);
    if (depth != 1 && depth != 8 && depth != 24 && depth != 32) {
        return 0;
    }
    const std::uint32_t width = FreeImage_GetWidth(source);
    const std::uint32_t height = FreeImage_GetHeight(source);
    const std::size_t pitch = FreeImage_GetPitch(source);
    const BYTE* bits = FreeImage_GetBits(source);
    const std::uint32_t pixelBytes = CanvasDepth(depth) / 8;
    const DirectWindow window =
        MakeDirectWindow(scaledWidth, scaledHeight, canvasWidth, canvasHeight, CanvasDepth(depth),
                         WholePixelAlignment(CanvasDepth(depth)));
    try {
        const auto rows =
            MakeNearestMap(height, scaledHeight, window.firstRow, window.rows, height - 1);
        const auto columns =
            MakeNearestMap(width, scaledWidth, window.firstColumn, window.columns, width - 1);
        // A whole picture repeats its rows stride by stride; a window repeats what it drew.
        const std::size_t rowBytes = window.fitsWidth
                                         ? window.scaledStride
                                         : static_cast<std::size_t>(window.columns) * pixelBytes;
        const GreyLevels grey(source, canvasPalette);
        BYTE* destination = canvasBits + window.offset;
        for (std::uint32_t i = 0; i < window.rows; ++i, destination += window.canvasStride) {
            if (i > 0 && rows[i] == rows[i - 1]) {
                std::memcpy(destination, destination - window.canvasStride, rowBytes);
                continue;
            }
            const BYTE* sourceRow = bits + rows[i] * pitch;
            if (pixelBytes == 1) {
                for (std::uint32_t j = 0; j < window.columns; ++j) {
                    destination[j] = grey(sourceRow, columns[j]);
                }
            } else {
                for (std::uint32_t j = 0; j < window.columns; ++j) {
                    std::memcpy(destination + j * pixelBytes, sourceRow + columns[j] * pixelBytes,
                                pixelBytes);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}
