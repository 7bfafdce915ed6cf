// Rescale mode Nearest: every pixel takes the value of the one source pixel nearest to it.

#include <algorithm>
#include <array>
#include <cstring>

#include "pixels/OutOfMemory.h"
#include "pixels/PixelLayout.h"
#include "pixels/TargetWindow.h"
#include "scalers/GreyLevels.h"
#include "scalers/NearestMap.h"
#include "scalers/PixelGather.h"
#include "scalers/Scalers.h"

// Maps the window's rows and columns once, then draws each canvas row by the cheapest way that
// gives the right levels: a copy of the row before, a gather of raw bytes, or a palette lookup.
// Returns 1 when the window is drawn or empty, and 0 for an unsupported depth or a window that
// cannot be placed.
int ScaleNearest(const ScaleRequest& request) {
    FIBITMAP* source = request.source;
    const std::uint32_t scaledWidth = request.scaledWidth;
    const std::uint32_t scaledHeight = request.scaledHeight;
    RGBQUAD* canvasPalette = request.targetPalette;
    const unsigned depth = FreeImage_GetBPP(source);
    if (depth != 1 && depth != 8 && depth != 24 && depth != 32) {
        return 0;
    }
    const std::uint32_t width = FreeImage_GetWidth(source);
    const std::uint32_t height = FreeImage_GetHeight(source);
    const std::size_t pitch = FreeImage_GetPitch(source);
    const BYTE* bits = FreeImage_GetBits(source);
    const std::uint32_t pixelBytes = CanvasDepth(depth) / 8;
    const auto placed = PlaceTargetWindow(request, CanvasDepth(depth), Alignment::kWholePixel);
    if (!placed) {
        return 0;
    }
    const TargetWindow& window = *placed;
    // Must come before the maps are used: columns.front() on an empty map is undefined.
    if (window.Empty()) {
        return 1;
    }
    return ZeroWhenOutOfMemory([=] {
        const auto rows =
            MakeNearestMap(height, scaledHeight, window.firstRow, window.rows, height - 1);
        const auto columns =
            MakeNearestMap(width, scaledWidth, window.firstColumn, window.columns, width - 1);
        // The map never decreases, so its first entry is the leftmost column read and no offset
        // taken from it goes below zero.
        const std::uint32_t first = columns.front();
        const PixelGather gather(columns.data(), window.columns, first, pixelBytes,
                                 std::size_t{width - first} * pixelBytes, false);
        // A whole picture repeats its rows stride by stride; a window repeats what it drew.
        const std::size_t rowBytes = !window.windowedHorizontally
                                         ? window.scaledStride
                                         : static_cast<std::size_t>(window.columns) * pixelBytes;
        const GreyLevels grey(source, canvasPalette);
        // The grey level of every byte value of an 8-bit picture, read once; colour canvases
        // have no palette.
        std::array<BYTE, 256> levels{};
        // True when each level equals its index, so that source bytes can be copied without a
        // lookup.
        bool identity = true;
        for (std::size_t value = 0; depth == 8 && value < levels.size(); ++value) {
            levels[value] = canvasPalette[value].rgbRed;
            identity = identity && levels[value] == value;
        }
        // Magnified, the levels of the few source bytes that a row shows are translated once
        // and then copied like pixels; the gather may read up to its block size past them.
        const bool translateSpan = depth == 8 && !identity && gather.SpanBytes() <= window.columns;
        // A block starts inside the span and loads 16 bytes, so it ends at most 15 bytes past the
        // span; the padding keeps that load inside the buffer.
        std::vector<BYTE> translated(translateSpan ? gather.SpanBytes() + 16 : 0);
        BYTE* destination = request.targetBits + window.offset;
        for (std::uint32_t i = 0; i < window.rows; ++i, destination += window.targetStride) {
            // Equal entries are neighbours in the map, so comparing with the row before finds each
            // repeat. That row is already complete in the canvas.
            if (i > 0 && rows[i] == rows[i - 1]) {
                std::memcpy(destination, destination - window.targetStride, rowBytes);
                continue;
            }
            const BYTE* sourceRow = bits + rows[i] * pitch;
            // Only a source row that the next turn will really read is worth fetching early; a
            // repeated row is copied from the canvas, and the last row has no successor.
            const BYTE* next = i + 1 < window.rows && rows[i + 1] != rows[i]
                                   ? bits + rows[i + 1] * pitch + std::size_t{first} * pixelBytes
                                   : nullptr;
            switch (depth) {
                case 1:
                    for (std::uint32_t j = 0; j < window.columns; ++j) {
                        destination[j] = grey(sourceRow, columns[j]);
                    }
                    break;
                case 8:
                    if (translateSpan) {
                        for (std::size_t x = 0; x < gather.SpanBytes(); ++x) {
                            translated[x] = levels[sourceRow[first + x]];
                        }
                        // No next row is passed, since this reads the small translated buffer and
                        // not the long stretch of a source row.
                        gather.Draw(translated.data(), destination);
                    } else if (identity) {
                        gather.Draw(sourceRow + first, destination, next);
                    } else {
                        // Reached when the span is longer than the drawn row: with 400 source
                        // bytes for 100 columns, 100 lookups replace 400.
                        for (std::uint32_t j = 0; j < window.columns; ++j) {
                            destination[j] = levels[sourceRow[columns[j]]];
                        }
                    }
                    break;
                default:
                    gather.Draw(sourceRow + std::size_t{first} * pixelBytes, destination, next);
                    break;
            }
        }
        return 1;
    });
}
