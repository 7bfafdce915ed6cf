// Linear: bilinear interpolation of the four source pixels around each position at every
// zoom. That is the area-linear enlarge's rule, which needs no change to shrink: its positions
// and its edge test keep every read inside the picture at any step.
#include "scalers/Scalers.h"

int ScaleLinear(int region, FIBITMAP* source, std::uint32_t scaledWidth, std::uint32_t scaledHeight,
                std::uint32_t canvasWidth, std::uint32_t canvasHeight, BYTE* targetBits,
                RGBQUAD* targetPalette, std::uint32_t regionWidth, std::uint32_t regionHeight,
                std::uint32_t regionLeft, std::uint32_t regionTop) {
    constexpr int kInterpolate = 1;
    return ScaleAreaEnlarge(region, source, scaledWidth, scaledHeight, canvasWidth, canvasHeight,
                            targetBits, targetPalette, kInterpolate, regionWidth, regionHeight,
                            regionLeft, regionTop);
}
