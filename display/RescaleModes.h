// The scaler behind each RescaleMode value (1 to 9, the Rescale mode menu's position + 1).
#pragma once

#include "display/Canvas.h"
#include "display/FrameGeometry.h"

#include <FreeImage.h>

#include <cstdint>

// The area scalers, the only ones that render regions as well as frames: shrinking above a
// divisor of 1 (a float compared with the double 1.0), enlarging at 1 and below.
int ScaleAreaLinear(int region, float divisor, FIBITMAP* source, std::uint32_t scaledWidth,
                    std::uint32_t scaledHeight, std::uint32_t canvasWidth,
                    std::uint32_t canvasHeight, BYTE* targetBits, RGBQUAD* targetPalette,
                    std::uint32_t regionWidth, std::uint32_t regionHeight, std::uint32_t regionLeft,
                    std::uint32_t regionTop);

// Fills the frame's canvas in the given mode; 0 when the scaler fails or the mode has none.
int ScaleFrame(int mode, float divisor, FIBITMAP* source, const FrameLayout& layout,
               const Canvas& canvas);
