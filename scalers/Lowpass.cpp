// Rescale mode Lowpass: nearest-neighbour placement, but every pixel is the plain mean of the
// n x n block of source pixels whose bottom-left pixel is the mapped position.

#include <algorithm>
#include <cstring>
#include <vector>

#include "pixels/OutOfMemory.h"
#include "pixels/PixelLayout.h"
#include "pixels/TargetWindow.h"
#include "scalers/GreyLevels.h"
#include "scalers/NearestMap.h"
#include "scalers/Scalers.h"

namespace {

// The last position at which a block can start. A picture narrower or lower than the block
// starts every block at 0 and repeats its last column or row to fill the block.
std::uint32_t LastBlockStart(std::uint32_t size, std::uint32_t block) {
    return size >= block ? size - block : 0;
}

struct BlockGeometry {
    std::uint32_t block;
    std::uint32_t lastColumn;
    double reciprocal;
};

BYTE Mean(std::uint32_t sum, double reciprocal) {
    return static_cast<BYTE>(static_cast<std::uint32_t>(sum * reciprocal));
}

// Sums each of `channels` bytes over the block; a 32-bit picture's fourth byte is averaged
// with the other three, so it stays the lowpass of whatever the picture keeps there.
void ColourBlock(const std::vector<const BYTE*>& blockRows, std::uint32_t firstColumn,
                 std::uint32_t channels, const BlockGeometry& geometry, BYTE* destination) {
    std::uint32_t sums[4] = {};
    for (const BYTE* row : blockRows) {
        for (std::uint32_t u = 0; u < geometry.block; ++u) {
            const BYTE* pixel = row + std::min(firstColumn + u, geometry.lastColumn) * channels;
            for (std::uint32_t c = 0; c < channels; ++c) {
                sums[c] += pixel[c];
            }
        }
    }
    for (std::uint32_t c = 0; c < channels; ++c) {
        destination[c] = Mean(sums[c], geometry.reciprocal);
    }
}

BYTE GreyBlock(const std::vector<const BYTE*>& blockRows, std::uint32_t firstColumn,
               const GreyLevels& grey, const BlockGeometry& geometry) {
    std::uint32_t sum = 0;
    for (const BYTE* row : blockRows) {
        for (std::uint32_t u = 0; u < geometry.block; ++u) {
            sum += grey(row, std::min(firstColumn + u, geometry.lastColumn));
        }
    }
    return Mean(sum, geometry.reciprocal);
}

}  // namespace

int ScaleLowpass(const ScaleRequest& request, std::uint32_t blockSize) {
    FIBITMAP* source = request.source;
    const std::uint32_t scaledWidth = request.scaledWidth;
    const std::uint32_t scaledHeight = request.scaledHeight;
    const unsigned depth = FreeImage_GetBPP(source);
    const std::uint32_t width = FreeImage_GetWidth(source);
    const std::uint32_t height = FreeImage_GetHeight(source);
    const std::size_t pitch = FreeImage_GetPitch(source);
    const BYTE* bits = FreeImage_GetBits(source);
    const std::uint32_t pixelBytes = CanvasDepth(depth) / 8;
    // A block of no pixels has no mean: the smallest block is the pixel itself.
    const std::uint32_t block = std::max<std::uint32_t>(blockSize, 1);
    const BlockGeometry geometry{block, width - 1,
                                 1.0 / (static_cast<double>(block) * static_cast<double>(block))};
    const auto placed = PlaceTargetWindow(request, CanvasDepth(depth), Alignment::kWholePixel);
    if (!placed) {
        return 0;
    }
    const TargetWindow& window = *placed;
    return ZeroWhenOutOfMemory([=] {
        const auto rows = MakeNearestMap(height, scaledHeight, window.firstRow, window.rows,
                                         LastBlockStart(height, block));
        const auto columns = MakeNearestMap(width, scaledWidth, window.firstColumn, window.columns,
                                            LastBlockStart(width, block));
        if (depth != 1 && depth != 8 && depth != 24 && depth != 32) {
            return 1;
        }
        const std::size_t rowBytes = static_cast<std::size_t>(window.columns) * pixelBytes;
        const GreyLevels grey(source, request.targetPalette);
        std::vector<const BYTE*> blockRows(block);
        BYTE* destination = request.targetBits + window.offset;
        for (std::uint32_t i = 0; i < window.rows; ++i, destination += window.targetStride) {
            if (i > 0 && rows[i] == rows[i - 1]) {
                std::memcpy(destination, destination - window.targetStride, rowBytes);
                continue;
            }
            for (std::uint32_t t = 0; t < block; ++t) {
                blockRows[t] = bits + std::min(rows[i] + t, height - 1) * pitch;
            }
            for (std::uint32_t j = 0; j < window.columns; ++j) {
                BYTE* pixel = destination + j * pixelBytes;
                if (j > 0 && columns[j] == columns[j - 1]) {
                    std::memcpy(pixel, pixel - pixelBytes, pixelBytes);
                } else if (pixelBytes == 1) {
                    *pixel = GreyBlock(blockRows, columns[j], grey, geometry);
                } else {
                    ColourBlock(blockRows, columns[j], pixelBytes, geometry, pixel);
                }
            }
        }
        return 1;
    });
}
