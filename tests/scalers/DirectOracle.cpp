/*
 * Scales a FreeImage picture into a larger canvas and centres it there, by nearest pixel, block
 * average or the two-pass PNM method. OracleNearest and OracleLowpass first tabulate a source
 * index for each output row and column, then fill the canvas row by row. The PNM pair share one
 * vertical pass, which blends source rows into a row of source width and hands that to
 * OracleRowPnm to be resized horizontally. Weights there are fixed-point shares in which 4096
 * stands for one whole pixel. Placement subtracts unsigned sizes, so the canvas must be no smaller
 * than the scaled picture.
 */
#include "scalers/DirectOracle.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Rows are rounded up to whole bytes, then to a multiple of four: 50 pixels of 24 bits take 150
// bytes and a stride of 152.
std::int32_t Stride(std::uint32_t width, std::uint32_t depth) {
    return static_cast<std::int32_t>(((width * depth + 7) / 8 + 3) & ~3u);
}

// A 1-bit picture is drawn as grey bytes through the palette, so its canvas has 8 bits per pixel.
std::uint32_t CanvasDepthOf(std::uint32_t depth) {
    return depth == 1 ? 8 : depth;
}

// Bytes from the canvas bits to the first pixel of the centred picture.
std::size_t Placement(std::uint32_t scaledWidth, std::uint32_t scaledHeight,
                      std::uint32_t canvasWidth, std::uint32_t canvasHeight,
                      std::uint32_t canvasDepth, std::uint32_t alignment) {
    const std::int32_t canvasStride = Stride(canvasWidth, canvasDepth);
    const std::int32_t scaledStride = Stride(scaledWidth, canvasDepth);
    // Half the difference of the strides, not of the widths, so row padding shifts the result too.
    std::uint32_t offset = static_cast<std::uint32_t>(canvasStride - scaledStride) / 2;
    // Without this a colour picture could begin in the middle of a canvas pixel: 76 bytes at
    // alignment 3 become 75, the start of pixel 25.
    offset = offset - offset % alignment;
    const std::uint32_t vertical = (canvasHeight - scaledHeight) / 2;
    return offset + static_cast<std::size_t>(vertical) * canvasStride;
}

// The leftmost pixel is the highest bit: k = 0 reads 0x80 of the first byte, k = 9 reads 0x40 of
// the second.
BYTE BitOf(const BYTE* row, std::uint32_t k) {
    return (row[k / 8] >> (7 - k % 8)) & 1;
}

// Grey level of a 1-bit or 8-bit source pixel through the canvas palette.
BYTE Grey(FIBITMAP* source, const BYTE* row, std::uint32_t k, const RGBQUAD* palette) {
    if (FreeImage_GetBPP(source) == 8) {
        return palette[row[k]].rgbRed;
    }
    bool lit = BitOf(row, k) != 0;
    // The two levels come from palette entries 0 and 255, not 0 and 1. In a min-is-white picture a
    // clear bit is the light one, so the bit is flipped before the entry is chosen.
    if (FreeImage_GetColorType(source) == FIC_MINISWHITE) {
        lit = !lit;
    }
    return lit ? palette[255].rgbRed : palette[0].rgbRed;
}

// Scale in units of 1/4096: 50 pixels from 100 give 2048. The product needs 64 bits, since a
// scaled size of 1048576 already makes it 2^32. The lower bound of 1 keeps a strong reduction,
// such as 1 from 5000, from giving a weight of 0, with which the PNM passes could not advance.
std::uint32_t AxisScale(std::uint32_t scaled, std::uint32_t sourceSize) {
    const std::uint64_t scale = std::uint64_t{scaled} * 4096 / sourceSize;
    return std::max<std::uint32_t>(static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                       scale, std::numeric_limits<std::uint32_t>::max())),
                                   1);
}

}  // namespace

int OracleNearest(FIBITMAP* source, std::uint32_t scaledWidth, std::uint32_t scaledHeight,
                  std::uint32_t canvasWidth, std::uint32_t canvasHeight, BYTE* canvasBits,
                  RGBQUAD* canvasPalette) {
    const std::uint32_t width = FreeImage_GetWidth(source);
    const std::uint32_t height = FreeImage_GetHeight(source);
    const std::uint32_t depth = FreeImage_GetBPP(source);
    const std::uint32_t pitch = FreeImage_GetPitch(source);
    const BYTE* bits = FreeImage_GetBits(source);
    const std::uint32_t canvasDepth = CanvasDepthOf(depth);
    const std::int32_t canvasStride = Stride(canvasWidth, canvasDepth);
    const std::int32_t scaledStride = Stride(scaledWidth, canvasDepth);
    const std::uint32_t alignment = depth == 24 ? 3 : depth == 32 ? 4 : 1;
    BYTE* destination = canvasBits + Placement(scaledWidth, scaledHeight, canvasWidth, canvasHeight,
                                               canvasDepth, alignment);

    std::vector<std::uint32_t> rowMap(scaledHeight), columnMap(scaledWidth);
    const double ry = static_cast<double>(height) / scaledHeight;
    // Adding 0.5 before truncating can step past the last row, hence the clamp. For 4 rows drawn
    // as 8, the ratio is 0.5 and the indices are 0, 1, 1, 2, 2, 3, 3 and 4, the last lowered to 3.
    for (std::uint32_t i = 0; i < scaledHeight; ++i) {
        rowMap[i] = std::min(static_cast<std::uint32_t>(i * ry + 0.5), height - 1);
    }
    const double rx = static_cast<double>(width) / scaledWidth;
    for (std::uint32_t j = 0; j < scaledWidth; ++j) {
        columnMap[j] = std::min(static_cast<std::uint32_t>(j * rx + 0.5), width - 1);
    }

    for (std::uint32_t i = 0; i < scaledHeight; ++i) {
        const BYTE* sourceRow = bits + rowMap[i] * pitch;
        // A repeated source row is copied from the canvas row just drawn. The test on i comes
        // first because row 0 has no predecessor, neither in rowMap nor in the canvas.
        if (i > 0 && rowMap[i] == rowMap[i - 1]) {
            std::memcpy(destination, destination - canvasStride, scaledStride);
        } else {
            for (std::uint32_t j = 0; j < scaledWidth; ++j) {
                const std::uint32_t k = columnMap[j];
                switch (depth) {
                    case 24:
                        std::memcpy(destination + 3 * j, sourceRow + 3 * k, 3);
                        break;
                    case 32:
                        std::memcpy(destination + 4 * j, sourceRow + 4 * k, 4);
                        break;
                    case 8:
                    case 1:
                        destination[j] = Grey(source, sourceRow, k, canvasPalette);
                        break;
                    // Other depths end here at the first pixel of row 0, before a byte of the
                    // canvas is written.
                    default:
                        return 0;
                }
            }
        }
        destination += canvasStride;
    }
    return 1;
}

int OracleLowpass(FIBITMAP* source, std::uint32_t scaledWidth, std::uint32_t scaledHeight,
                  std::uint32_t canvasWidth, std::uint32_t canvasHeight, std::uint32_t blockSize,
                  BYTE* canvasBits, RGBQUAD* canvasPalette) {
    const std::uint32_t width = FreeImage_GetWidth(source);
    const std::uint32_t height = FreeImage_GetHeight(source);
    const std::uint32_t depth = FreeImage_GetBPP(source);
    const std::uint32_t pitch = FreeImage_GetPitch(source);
    const BYTE* bits = FreeImage_GetBits(source);
    const std::uint32_t canvasDepth = CanvasDepthOf(depth);
    const std::int32_t canvasStride = Stride(canvasWidth, canvasDepth);
    // A block size of 0 counts as 1, which also keeps the reciprocal below finite.
    const std::uint32_t n = std::max<std::uint32_t>(blockSize, 1);
    const std::uint32_t alignment = depth == 24 ? 3 : depth == 32 ? 4 : 1;
    BYTE* destination = canvasBits + Placement(scaledWidth, scaledHeight, canvasWidth, canvasHeight,
                                               canvasDepth, alignment);

    // The last start from which a whole block still fits: 10 rows with a block of 3 give 7,
    // covering rows 7 to 9. A picture smaller than the block gets 0, as the unsigned subtraction
    // would wrap.
    const std::uint32_t rowLimit = height >= n ? height - n : 0;
    const std::uint32_t columnLimit = width >= n ? width - n : 0;
    std::vector<std::uint32_t> rowMap(scaledHeight), columnMap(scaledWidth);
    const double ry = static_cast<double>(height) / scaledHeight;
    for (std::uint32_t i = 0; i < scaledHeight; ++i) {
        rowMap[i] = std::min(static_cast<std::uint32_t>(i * ry + 0.5), rowLimit);
    }
    const double rx = static_cast<double>(width) / scaledWidth;
    for (std::uint32_t j = 0; j < scaledWidth; ++j) {
        columnMap[j] = std::min(static_cast<std::uint32_t>(j * rx + 0.5), columnLimit);
    }
    // Unlike OracleNearest, this reports 1 for a depth it does not draw, and leaves the canvas
    // untouched.
    if (depth != 1 && depth != 8 && depth != 24 && depth != 32) {
        return 1;
    }
    const double reciprocal = 1.0 / (static_cast<double>(n) * n);
    const std::uint32_t channels = depth >= 24 ? depth / 8 : 1;

    for (std::uint32_t i = 0; i < scaledHeight; ++i) {
        for (std::uint32_t j = 0; j < scaledWidth; ++j) {
            std::uint32_t sums[4] = {};
            for (std::uint32_t t = 0; t < n; ++t) {
                // The clamps here and on the column act only when the picture is smaller than the
                // block. With a width of 2 and a block of 3 the columns read are 0, 1 and 1, so
                // the edge pixel counts twice and the divisor stays n * n.
                const BYTE* row = bits + std::min(rowMap[i] + t, height - 1) * pitch;
                for (std::uint32_t u = 0; u < n; ++u) {
                    const std::uint32_t k = std::min(columnMap[j] + u, width - 1);
                    if (depth >= 24) {
                        for (std::uint32_t c = 0; c < channels; ++c) {
                            sums[c] += row[k * channels + c];
                        }
                    } else {
                        sums[0] += Grey(source, row, k, canvasPalette);
                    }
                }
            }
            // The average is truncated, not rounded: a sum of 17 over 9 pixels gives 1. At 32 bits
            // the fourth byte is averaged like the colours.
            for (std::uint32_t c = 0; c < channels; ++c) {
                destination[j * channels + c] =
                    static_cast<BYTE>(static_cast<std::uint32_t>(sums[c] * reciprocal));
            }
        }
        destination += canvasStride;
    }
    return 1;
}

// Each source pixel brings `scale` units of weight and each output pixel takes 4096. At scale 2048
// the first pixel is banked at half weight and the second completes the output; at 8192 every
// source pixel is written twice. With fewer channels than bytes per pixel, the remaining bytes of
// the destination stay as they were. At least one source pixel is needed if there is anything to
// fill.
void OracleRowPnm(const BYTE* sourceRow, BYTE* destination, std::uint32_t sourceCount,
                  std::uint32_t destinationCount, std::uint32_t horizontalScale,
                  std::uint32_t channels, std::uint32_t bytesPerPixel) {
    const std::uint32_t scale = std::max<std::uint32_t>(horizontalScale, 1);
    std::uint32_t toFill = 4096;
    std::uint32_t accumulator[3] = {};
    std::uint32_t produced = 0;
    for (std::uint32_t k = 0; k < sourceCount; ++k) {
        const BYTE* value = sourceRow + k * bytesPerPixel;
        std::uint32_t left = scale;
        while (left >= toFill) {
            for (std::uint32_t c = 0; c < channels; ++c) {
                // A scale raised to 1 can yield more pixels than there is room for: 10000 source
                // pixels hold enough weight for two outputs where one was asked for. The surplus
                // is counted but not written.
                if (produced < destinationCount) {
                    destination[produced * bytesPerPixel + c] =
                        static_cast<BYTE>((accumulator[c] + value[c] * toFill) >> 12);
                }
                accumulator[c] = 0;
            }
            left -= toFill;
            toFill = 4096;
            ++produced;
        }
        if (left > 0) {
            for (std::uint32_t c = 0; c < channels; ++c) {
                accumulator[c] += value[c] * left;
            }
            toFill -= left;
        }
    }
    // The scale is rounded down, so the weights may run out early. From 3 pixels to 10 the scale
    // is 13653, in all 40959 units of the 40960 needed, and the tenth pixel lacks one unit. The
    // last source pixel supplies it, and 2048 rounds this pixel, whereas the ones in the loop
    // above are truncated.
    if (produced < destinationCount) {
        const BYTE* last = sourceRow + (sourceCount - 1) * bytesPerPixel;
        for (std::uint32_t c = 0; c < channels; ++c) {
            destination[produced * bytesPerPixel + c] =
                static_cast<BYTE>((accumulator[c] + last[c] * toFill + 2048) >> 12);
        }
        for (++produced; produced < destinationCount; ++produced) {
            for (std::uint32_t c = 0; c < channels; ++c) {
                destination[produced * bytesPerPixel + c] = last[c];
            }
        }
    }
}

namespace {

// The vertical pass of both PNM scalers; values are `channels` per pixel, read by `value`.
template <typename Value>
void OracleVerticalPnm(FIBITMAP* source, std::uint32_t scaledWidth, std::uint32_t scaledHeight,
                       BYTE* firstRow, std::int32_t canvasStride, std::uint32_t channels,
                       std::uint32_t bytesPerPixel, Value value) {
    const std::uint32_t width = FreeImage_GetWidth(source);
    const std::uint32_t height = FreeImage_GetHeight(source);
    const std::uint32_t xscale = AxisScale(scaledWidth, width);
    const std::uint32_t yscale = AxisScale(scaledHeight, height);
    std::vector<BYTE> rowBuffer(std::size_t{width} * bytesPerPixel);
    // Starting at 2048, half a unit of the final shift by 12, makes the vertical pass round to
    // nearest.
    std::vector<std::uint32_t> accumulators(std::size_t{width} * 3, 2048);
    std::uint32_t rowsRead = 0;
    bool rowNeeded = true;
    // rowLeft is the unspent weight of the current source row and rowToFill what the output row
    // still lacks. With yscale 10000, row 0 fills two output rows and keeps 1808; the third takes
    // those 1808 and 2288 of row 1, which then has 7712 left.
    std::uint32_t rowLeft = yscale;
    const BYTE* current = nullptr;
    const auto add = [&](std::uint32_t weight) {
        for (std::uint32_t k = 0; k < width; ++k) {
            for (std::uint32_t c = 0; c < channels; ++c) {
                accumulators[3 * k + c] += weight * value(current, k, c);
            }
        }
    };
    for (std::uint32_t j = 0; j < scaledHeight; ++j) {
        std::uint32_t rowToFill = 4096;
        // The current row cannot fill the output row alone, so whole rows are added while they fit
        // with room to spare. The one that completes the output is only fetched here; its share is
        // added when the row is written out.
        if (rowLeft < 4096) {
            do {
                if (rowNeeded && rowsRead < height) {
                    current = FreeImage_GetScanLine(source, static_cast<int>(rowsRead));
                    ++rowsRead;
                }
                add(rowLeft);
                rowNeeded = true;
                rowToFill -= rowLeft;
                rowLeft = yscale;
            } while (yscale < rowToFill);
            // After the last source row `current` stays on it, so that row also makes up any
            // weight lost by rounding yscale down.
            if (rowsRead < height) {
                current = FreeImage_GetScanLine(source, static_cast<int>(rowsRead));
                ++rowsRead;
                rowNeeded = false;
            }
        } else if (rowNeeded && rowsRead < height) {
            current = FreeImage_GetScanLine(source, static_cast<int>(rowsRead));
            ++rowsRead;
            rowNeeded = false;
        }
        for (std::uint32_t k = 0; k < width; ++k) {
            for (std::uint32_t c = 0; c < channels; ++c) {
                std::uint32_t& accumulator = accumulators[3 * k + c];
                rowBuffer[k * bytesPerPixel + c] =
                    static_cast<BYTE>((accumulator + rowToFill * value(current, k, c)) >> 12);
                accumulator = 2048;
            }
        }
        // This cannot wrap: rowLeft is at least rowToFill on both paths, since the loop above ends
        // only once yscale covers the remainder.
        rowLeft -= rowToFill;
        if (rowLeft == 0) {
            rowLeft = yscale;
            rowNeeded = true;
        }
        OracleRowPnm(rowBuffer.data(), firstRow + static_cast<std::ptrdiff_t>(j) * canvasStride,
                     width, scaledWidth, xscale, channels, bytesPerPixel);
    }
}

}  // namespace

int OraclePnm8(FIBITMAP* source, std::uint32_t scaledWidth, std::uint32_t scaledHeight,
               std::uint32_t canvasWidth, std::uint32_t canvasHeight, BYTE* canvasBits,
               RGBQUAD* canvasPalette) {
    const std::uint32_t depth = FreeImage_GetBPP(source);
    if (depth != 1 && depth != 8) {
        return 0;
    }
    // The offset is lowered to a multiple of 3 even though a grey pixel is one byte: strides 40
    // and 60 give 10, which becomes 9.
    BYTE* first =
        canvasBits + Placement(scaledWidth, scaledHeight, canvasWidth, canvasHeight, 8, 3);
    OracleVerticalPnm(source, scaledWidth, scaledHeight, first, Stride(canvasWidth, 8), 1, 1,
                      [&](const BYTE* row, std::uint32_t k, std::uint32_t) {
                          return std::uint32_t{Grey(source, row, k, canvasPalette)};
                      });
    return 1;
}

int OraclePnmRgb(FIBITMAP* source, std::uint32_t scaledWidth, std::uint32_t scaledHeight,
                 std::uint32_t canvasWidth, std::uint32_t canvasHeight, BYTE* canvasBits) {
    const std::uint32_t depth = FreeImage_GetBPP(source);
    if (depth != 24 && depth != 32) {
        return 0;
    }
    const std::uint32_t bytesPerPixel = depth / 8;
    BYTE* first = canvasBits + Placement(scaledWidth, scaledHeight, canvasWidth, canvasHeight,
                                         depth, bytesPerPixel);
    // Three channels are scaled whatever the depth, so in a 32-bit canvas the fourth byte of each
    // pixel keeps its old value.
    OracleVerticalPnm(source, scaledWidth, scaledHeight, first, Stride(canvasWidth, depth), 3,
                      bytesPerPixel, [&](const BYTE* row, std::uint32_t k, std::uint32_t c) {
                          return std::uint32_t{row[k * bytesPerPixel + c]};
                      });
    return 1;
}
