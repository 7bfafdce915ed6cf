#include "display/RescaleModes.h"

#include "pixels/PixelLayout.h"
#include "resize/Resize.h"
#include "scalers/Scalers.h"

namespace {

constexpr std::uint32_t kLowpassBlock = 3;
constexpr int kInterpolate = 1;

}  // namespace

int ScaleAreaLinear(const ScaleRequest& request, float divisor) {
    if (static_cast<double>(divisor) > 1.0) {
        return ScaleAreaShrink(request);
    }
    return ScaleAreaEnlarge(request, kInterpolate);
}

int ScaleInMode(int mode, float divisor, const ScaleRequest& request) {
    const std::uint32_t depth = CanvasDepth(FreeImage_GetBPP(request.source));
    switch (mode) {
        case 1:
            return ScaleAreaLinear(request, divisor);
        case 2:
            return ScaleAreaMap(request);
        case 3:
            return ScaleNearest(request);
        case 4:
            return ScaleLowpass(request, kLowpassBlock);
        case 5:
            return ScaleLinear(request);
        case 6:
            return ScaleNoFilter(request);
        case 7:
            return depth == 8 ? ScalePnm8(request) : ScalePnmRgb(request);
        case 8:
        case 9:
            return ScaleFiltered(request, mode == 8 ? KERNEL_BILINEAR : KERNEL_BOX,
                                 static_cast<int>(depth));
        default:
            return 0;
    }
}
