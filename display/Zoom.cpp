/*
 * Derives the fit divisor from the two side ratios, and each wheel step from the current divisor.
 * ZoomStep measures its result with ScaledSide, so the size limit applies to the same rounded
 * sides.
 */
#include "display/Zoom.h"

#include <algorithm>

namespace {

// A view with no area yet measures as one pixel, so the ratios stay finite.
long double ViewSide(int side) {
    return static_cast<long double>(std::max(side, 1));
}

}  // namespace

FitDivisor ComputeFitDivisor(std::uint32_t sourceWidth, std::uint32_t sourceHeight, int viewWidth,
                             int viewHeight) {
    const long double rh = sourceHeight / ViewSide(viewHeight);
    const float rw = static_cast<float>(sourceWidth / ViewSide(viewWidth));
    FitDivisor fit{rw, 0};
    // A 4000 x 3000 picture in a 1000 x 600 view has rw 4 and rh 5, so the height decides and the
    // divisor is 5.
    if (rh > rw) {
        fit = {static_cast<float>(rh), 1};
    }
    if (fit.divisor < 1.0f) {
        fit.divisor = 1.0f;
    }
    return fit;
}

std::uint32_t ScaledSide(std::uint32_t sourceSide, float divisor) {
    const long double scaled =
        static_cast<long double>(sourceSide) / static_cast<long double>(divisor) + 0.5L;
    // Negated so that a NaN is caught too; converting it, or a value out of range, to an integer
    // would be undefined.
    if (!(scaled < static_cast<long double>(UINT32_MAX))) {
        return UINT32_MAX;
    }
    return std::max<std::uint32_t>(static_cast<std::uint32_t>(scaled), 1);
}

std::optional<float> ZoomStep(float zoom, bool out, float fit, std::uint32_t sourceWidth,
                              std::uint32_t sourceHeight) {
    const float next = zoom * (out ? kZoomOutFactor : kZoomInFactor);
    if (next > kZoomOutLimit * fit) {
        return std::nullopt;
    }
    if (ScaledSide(sourceWidth, next) > kMaxScaledSide ||
        ScaledSide(sourceHeight, next) > kMaxScaledSide) {
        return std::nullopt;
    }
    return next;
}
