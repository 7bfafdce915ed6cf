// Rescale mode Nearest: every pixel takes the value of the one source pixel nearest to it.

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "scalers/DirectWindow.h"
#include "scalers/GreyLevels.h"
#include "scalers/NearestMap.h"
#include "scalers/PixelLayout.h"
#include "scalers/Scalers.h"

namespace {

// Copies pixel columns[j] of the row to pixel j of the destination. A 3-byte pixel goes as one
// 4-byte word while its source has a byte after it in the row (wholeWords pixels, as the
// columns only grow); the extra byte lands on the next pixel, which is written after it, so
// only the window's last pixel goes byte by byte.
template <std::uint32_t Bytes>
void CopyPixels(const BYTE* row, const std::uint32_t* columns, std::uint32_t count,
                std::uint32_t wholeWords, BYTE* destination) {
    if constexpr (Bytes == 3) {
        std::uint32_t j = 0;
        for (const std::uint32_t words = std::min(wholeWords, count - 1); j < words; ++j) {
            std::memcpy(destination + 3 * j, row + 3 * std::size_t{columns[j]}, 4);
        }
        for (; j < count; ++j) {
            std::memcpy(destination + 3 * j, row + 3 * std::size_t{columns[j]}, 3);
        }
    } else {
        for (std::uint32_t j = 0; j < count; ++j) {
            std::memcpy(destination + Bytes * j, row + Bytes * std::size_t{columns[j]}, Bytes);
        }
    }
}

}  // namespace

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
        const auto wholeWords = static_cast<std::uint32_t>(
            std::lower_bound(columns.begin(), columns.end(), width - 1) - columns.begin());
        // A whole picture repeats its rows stride by stride; a window repeats what it drew.
        const std::size_t rowBytes = window.fitsWidth
                                         ? window.scaledStride
                                         : static_cast<std::size_t>(window.columns) * pixelBytes;
        const GreyLevels grey(source, canvasPalette);
        // The grey level of every byte value of an 8-bit picture, read once; colour canvases
        // have no palette.
        std::array<BYTE, 256> levels{};
        for (std::size_t value = 0; depth == 8 && value < levels.size(); ++value) {
            levels[value] = canvasPalette[value].rgbRed;
        }
        BYTE* destination = canvasBits + window.offset;
        for (std::uint32_t i = 0; i < window.rows; ++i, destination += window.canvasStride) {
            if (i > 0 && rows[i] == rows[i - 1]) {
                std::memcpy(destination, destination - window.canvasStride, rowBytes);
                continue;
            }
            const BYTE* sourceRow = bits + rows[i] * pitch;
            switch (depth) {
                case 1:
                    for (std::uint32_t j = 0; j < window.columns; ++j) {
                        destination[j] = grey(sourceRow, columns[j]);
                    }
                    break;
                case 8:
                    for (std::uint32_t j = 0; j < window.columns; ++j) {
                        destination[j] = levels[sourceRow[columns[j]]];
                    }
                    break;
                case 24:
                    CopyPixels<3>(sourceRow, columns.data(), window.columns, wholeWords,
                                  destination);
                    break;
                default:
                    CopyPixels<4>(sourceRow, columns.data(), window.columns, wholeWords,
                                  destination);
                    break;
            }
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}
