// Plain transcriptions of the area family's scalers, kept as the oracle that the production
// scalers must match byte for byte: every step written out as the algorithm states it, maps
// over the whole scaled picture, one pixel at a time, no sharing with production code.
// They carry the production mends: 32-bit sources drawn (fourth byte 0xFF, centred on a whole
// pixel), positions kept on the picture (which matters at magnifications of 16 and more), the
// window's first row kept with its sixteenths like its first column, footprint sums in 64 bits,
// an empty window drawing nothing. They assume the bounds that callers keep.
#pragma once

#include <FreeImage.h>

#include <cstdint>

int OracleAreaShrink(int region, FIBITMAP* source, std::uint32_t scaledWidth,
                     std::uint32_t scaledHeight, std::uint32_t canvasWidth,
                     std::uint32_t canvasHeight, BYTE* targetBits, RGBQUAD* targetPalette,
                     std::uint32_t regionWidth, std::uint32_t regionHeight,
                     std::uint32_t regionLeft, std::uint32_t regionTop);

int OracleAreaEnlarge(int region, FIBITMAP* source, std::uint32_t scaledWidth,
                      std::uint32_t scaledHeight, std::uint32_t canvasWidth,
                      std::uint32_t canvasHeight, BYTE* targetBits, RGBQUAD* targetPalette,
                      int interpolate, std::uint32_t regionWidth, std::uint32_t regionHeight,
                      std::uint32_t regionLeft, std::uint32_t regionTop);

// Area map: the shrink when the scaled picture is no larger than the source; otherwise each
// destination pixel's footprint (its step, truncated, kept between 1 and 16 sixteenths, from
// its position kept on the picture) weights the source pixels by the overlap with each.
int OracleAreaMap(int region, FIBITMAP* source, std::uint32_t scaledWidth,
                  std::uint32_t scaledHeight, std::uint32_t canvasWidth, std::uint32_t canvasHeight,
                  BYTE* targetBits, RGBQUAD* targetPalette, std::uint32_t regionWidth,
                  std::uint32_t regionHeight, std::uint32_t regionLeft, std::uint32_t regionTop);
