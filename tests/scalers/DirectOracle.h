// Plain transcriptions of the direct scalers, kept as the reference that the scalers must
// match byte for byte. Each draws the whole scaled picture with its own placement, so it needs
// a canvas at least as large as the scaled picture; the tests crop the window from it.
// Besides the written algorithms they carry only the mends that the scalers make: 32-bit
// pictures drawn by the nearest and lowpass scalers, blocks clamped to the picture, a PNM scale
// of 0 counted as 1 and taken in 64 bits, and no horizontal pass writing past its row.
#pragma once

#include <FreeImage.h>

#include <cstdint>

int OracleNearest(FIBITMAP* source, std::uint32_t scaledWidth, std::uint32_t scaledHeight,
                  std::uint32_t canvasWidth, std::uint32_t canvasHeight, BYTE* canvasBits,
                  RGBQUAD* canvasPalette);

int OracleLowpass(FIBITMAP* source, std::uint32_t scaledWidth, std::uint32_t scaledHeight,
                  std::uint32_t canvasWidth, std::uint32_t canvasHeight, std::uint32_t blockSize,
                  BYTE* canvasBits, RGBQUAD* canvasPalette);

int OraclePnm8(FIBITMAP* source, std::uint32_t scaledWidth, std::uint32_t scaledHeight,
               std::uint32_t canvasWidth, std::uint32_t canvasHeight, BYTE* canvasBits,
               RGBQUAD* canvasPalette);

int OraclePnmRgb(FIBITMAP* source, std::uint32_t scaledWidth, std::uint32_t scaledHeight,
                 std::uint32_t canvasWidth, std::uint32_t canvasHeight, BYTE* canvasBits);

void OracleRowPnm(const BYTE* sourceRow, BYTE* destination, std::uint32_t sourceCount,
                  std::uint32_t destinationCount, std::uint32_t horizontalScale,
                  std::uint32_t channels, std::uint32_t bytesPerPixel);
