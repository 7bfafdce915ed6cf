// Linear: bilinear interpolation of the four source pixels around each position at every
// zoom. That is the area-linear enlarge's rule, which needs no change to shrink: its positions
// and its edge test keep every read inside the picture at any step.
#include "scalers/Scalers.h"

int ScaleLinear(const ScaleRequest& request) {
    constexpr int kInterpolate = 1;
    return ScaleAreaEnlarge(request, kInterpolate);
}
