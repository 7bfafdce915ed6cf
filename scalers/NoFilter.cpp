// No filter: the source pixel under each position at every zoom, without blending: the
// area-linear enlarge with interpolation off, whose positions suit any step.
#include "scalers/Scalers.h"

int ScaleNoFilter(const ScaleRequest& request) {
    constexpr int kInterpolate = 0;
    return ScaleAreaEnlarge(request, kInterpolate);
}
