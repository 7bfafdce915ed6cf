// The direct scalers: each writes the visible part of a scaled picture straight into a
// bottom-up target (the canvas, or the region canvas in a region render).
//
// Common arguments:
//   source          the picture, FIT_BITMAP, read only
//   scaledWidth/Height  size of the whole scaled picture (source / divisor + 0.5, truncated)
//   canvasWidth/Height  size of the last frame's canvas; in a region render they only tell
//                   whether the scaled picture is wider or taller than the view
//   target/canvas bits  first byte of the target's bottom row
//   palette         the target's 256-entry palette, read for 1-bit and 8-bit sources
//   region...       region flag, then width, height, left and top of the region canvas in
//                   scaled-picture coordinates (top counted from the top); all 0 in a full render
// Every scaler returns non-zero when the target holds its pixels and 0 when it failed.
#pragma once

#include <FreeImage.h>

#include <cstdint>

int ScaleAreaShrink(int region, FIBITMAP* source, std::uint32_t scaledWidth,
                    std::uint32_t scaledHeight, std::uint32_t canvasWidth,
                    std::uint32_t canvasHeight, BYTE* targetBits, RGBQUAD* targetPalette,
                    std::uint32_t regionWidth, std::uint32_t regionHeight, std::uint32_t regionLeft,
                    std::uint32_t regionTop);

int ScaleAreaEnlarge(int region, FIBITMAP* source, std::uint32_t scaledWidth,
                     std::uint32_t scaledHeight, std::uint32_t canvasWidth,
                     std::uint32_t canvasHeight, BYTE* targetBits, RGBQUAD* targetPalette,
                     int interpolate, std::uint32_t regionWidth, std::uint32_t regionHeight,
                     std::uint32_t regionLeft, std::uint32_t regionTop);

int ScaleNearest(FIBITMAP* source, std::uint32_t scaledWidth, std::uint32_t scaledHeight,
                 std::uint32_t canvasWidth, std::uint32_t canvasHeight, BYTE* canvasBits,
                 RGBQUAD* canvasPalette);

int ScaleLowpass(FIBITMAP* source, std::uint32_t scaledWidth, std::uint32_t scaledHeight,
                 std::uint32_t canvasWidth, std::uint32_t canvasHeight, std::uint32_t blockSize,
                 BYTE* canvasBits, RGBQUAD* canvasPalette);

int ScalePnm8(FIBITMAP* source, std::uint32_t scaledWidth, std::uint32_t scaledHeight,
              std::uint32_t canvasWidth, std::uint32_t canvasHeight, BYTE* canvasBits,
              RGBQUAD* canvasPalette);

int ScalePnmRgb(FIBITMAP* source, std::uint32_t scaledWidth, std::uint32_t scaledHeight,
                std::uint32_t canvasWidth, std::uint32_t canvasHeight, BYTE* canvasBits);

void ScaleRowPnm8(const BYTE* sourceRow, BYTE* destination, std::uint32_t sourceCount,
                  std::uint32_t destinationCount, std::uint32_t horizontalScale);

void ScaleRowPnmRgb(const BYTE* sourceRow, BYTE* destination, std::uint32_t sourceCount,
                    std::uint32_t destinationCount, std::uint32_t horizontalScale,
                    std::uint32_t bytesPerPixel);

// The modes Areamap, Linear and No filter: region-capable like the area scalers, at every zoom.
int ScaleAreaMap(int region, FIBITMAP* source, std::uint32_t scaledWidth,
                 std::uint32_t scaledHeight, std::uint32_t canvasWidth, std::uint32_t canvasHeight,
                 BYTE* targetBits, RGBQUAD* targetPalette, std::uint32_t regionWidth,
                 std::uint32_t regionHeight, std::uint32_t regionLeft, std::uint32_t regionTop);

int ScaleLinear(int region, FIBITMAP* source, std::uint32_t scaledWidth, std::uint32_t scaledHeight,
                std::uint32_t canvasWidth, std::uint32_t canvasHeight, BYTE* targetBits,
                RGBQUAD* targetPalette, std::uint32_t regionWidth, std::uint32_t regionHeight,
                std::uint32_t regionLeft, std::uint32_t regionTop);

int ScaleNoFilter(int region, FIBITMAP* source, std::uint32_t scaledWidth,
                  std::uint32_t scaledHeight, std::uint32_t canvasWidth, std::uint32_t canvasHeight,
                  BYTE* targetBits, RGBQUAD* targetPalette, std::uint32_t regionWidth,
                  std::uint32_t regionHeight, std::uint32_t regionLeft, std::uint32_t regionTop);
