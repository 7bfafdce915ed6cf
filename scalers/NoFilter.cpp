// No filter: the source pixel under each position at every zoom, without blending: the
// area-linear enlarge with interpolation off, whose positions suit any step.
#include "scalers/Scalers.h"

int ScaleNoFilter(int region, FIBITMAP* source, std::uint32_t scaledWidth,
                  std::uint32_t scaledHeight, std::uint32_t canvasWidth, std::uint32_t canvasHeight,
                  BYTE* targetBits, RGBQUAD* targetPalette, std::uint32_t regionWidth,
                  std::uint32_t regionHeight, std::uint32_t regionLeft, std::uint32_t regionTop) {
    constexpr int kInterpolate = 0;
    return ScaleAreaEnlarge(region, source, scaledWidth, scaledHeight, canvasWidth, canvasHeight,
                            targetBits, targetPalette, kInterpolate, regionWidth, regionHeight,
                            regionLeft, regionTop);
}
