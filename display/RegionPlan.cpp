/*
 * Plans each direction on its own, then joins the two: the clip box goes to the scaler as it
 * stands only if both directions allow it.
 */
#include "display/RegionPlan.h"

#include <algorithm>

namespace {

struct Span {
    std::int64_t low;
    std::int64_t high;
    bool direct;
};

// With 1000 scaled columns on an 800-column canvas, a clip of -20 to 100 becomes 0 to 100 and is
// not direct.
Span PlanSpan(LONG low, LONG high, std::uint32_t scaled, std::uint32_t canvas) {
    if (scaled > canvas) {
        return {std::max<std::int64_t>(low, 0), std::min<std::int64_t>(high, scaled),
                low >= 0 && high <= static_cast<std::int64_t>(scaled)};
    }
    return {0, canvas, low == 0 && high == static_cast<std::int64_t>(canvas)};
}

}  // namespace

RegionPlan PlanRegion(const CRect& clip, std::uint32_t scaledWidth, std::uint32_t scaledHeight,
                      std::uint32_t canvasWidth, std::uint32_t canvasHeight) {
    const Span x = PlanSpan(clip.left, clip.right, scaledWidth, canvasWidth);
    const Span y = PlanSpan(clip.top, clip.bottom, scaledHeight, canvasHeight);
    RegionPlan plan;
    plan.direct = x.direct && y.direct && !clip.IsRectEmpty();
    if (plan.direct) {
        plan.scaler = clip;
        return plan;
    }
    // A clip wholly past the picture leaves a reversed span, such as 1100 to 1000, which fails
    // this test and keeps the scaler rectangle empty.
    const bool overlaps =
        std::max<std::int64_t>(x.low, clip.left) < std::min<std::int64_t>(x.high, clip.right) &&
        std::max<std::int64_t>(y.low, clip.top) < std::min<std::int64_t>(y.high, clip.bottom);
    if (overlaps) {
        plan.scaler = CRect(static_cast<LONG>(x.low), static_cast<LONG>(y.low),
                            static_cast<LONG>(x.high), static_cast<LONG>(y.high));
    }
    return plan;
}
