// The direct scalers: each writes the visible part of a scaled picture straight into a
// bottom-up target, the canvas or the region canvas of a region render. Each takes a
// ScaleRequest (ScaleRequest.h tells its fields), and every one can render a region; the fixed
// argument lists after them build the request and call it. Every scaler returns non-zero when
// the target holds its pixels and 0 when it failed.
#pragma once

#include "pixels/ScaleRequest.h"

#include <FreeImage.h>

#include <cstdint>

int ScaleAreaShrink(const ScaleRequest& request);
int ScaleAreaEnlarge(const ScaleRequest& request, int interpolate);
int ScaleNearest(const ScaleRequest& request);
int ScaleLowpass(const ScaleRequest& request, std::uint32_t blockSize);
int ScalePnm8(const ScaleRequest& request);
int ScalePnmRgb(const ScaleRequest& request);
// The modes Areamap, Linear and No filter, at every zoom.
int ScaleAreaMap(const ScaleRequest& request);
int ScaleLinear(const ScaleRequest& request);
int ScaleNoFilter(const ScaleRequest& request);

// The fixed argument lists. Region flag 0 and region sizes 0 make a frame render.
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

// The modes Areamap, Linear and No filter, of the area family like the shrink and the enlarge,
// at every zoom.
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
