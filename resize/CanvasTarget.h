// Where the filtered picture lands in the canvas, and how a pixel is stored there.
#pragma once

#include "resize/Resize.h"

#include <FreeImage.h>

#include <array>
#include <cstdint>
#include <optional>

struct CanvasTarget {
    // The columns [left, left + width) and rows [bottom, bottom + height) of the scaled picture
    // that the canvas shows.
    std::uint32_t left = 0;
    std::uint32_t bottom = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The canvas byte of scaled pixel (left, bottom).
    BYTE* origin = nullptr;
    std::uint32_t stride = 0;
    std::uint32_t pixelBytes = 0;
    // A 16-bit canvas packs blue, green and red through these, one table a channel.
    std::array<std::array<WORD, 256>, 3> packed{};

    bool Empty() const { return width == 0 || height == 0; }
    // Blue, green and red as one 16-bit pixel, stored low byte first.
    void StorePacked(BYTE* at, BYTE blue, BYTE green, BYTE red) const {
        const unsigned pixel = packed[0][blue] | packed[1][green] | packed[2][red];
        at[0] = static_cast<BYTE>(pixel & 0xFF);
        at[1] = static_cast<BYTE>(pixel >> 8);
    }
    // Whether filtered pixels of sourceBytes channels can be stored: the same bytes, or three
    // channels packed into a 16-bit canvas.
    bool Takes(std::uint32_t sourceBytes) const {
        return pixelBytes == sourceBytes || (pixelBytes == 2 && sourceBytes == 3);
    }
};

// The window that a request's target shows, placed by the one rule of TargetWindow.h with the
// filtered family's alignment (Alignment::kColourPixel); this only adds how pixels are stored.
// Empty when the request breaks the callers' bounds.
std::optional<CanvasTarget> PlaceTarget(const ScaleRequest& request, int canvasDepth,
                                        const CanvasMasks& masks);

// A frame's canvas; an empty target when there is nothing to place.
CanvasTarget PlaceInCanvas(std::uint32_t scaledWidth, std::uint32_t scaledHeight, int canvasDepth,
                           int canvasWidth, int canvasHeight, BYTE* canvasBits,
                           const CanvasMasks& masks);
