#include "display/Checkerboard.h"
#include "display/DisplayThread.h"
#include "display/RegionPlan.h"
#include "display/RescaleModes.h"

#include <algorithm>

// Runs on the GUI thread inside the view's paint, which holds the render lock around this
// call and the copy that follows; the lock is re-entrant, so taking it here costs nothing
// and keeps a caller that forgot from reading a half-written frame state.
int CDisplayThread::RenderRegion(const CRect& rect) {
    CSingleLock lock(m_renderLock);
    if (!m_hasFrame || m_stop.load()) {
        return 0;
    }
    m_regionLeft = rect.left;
    m_regionTop = rect.top;
    m_regionWidth = rect.Width();
    m_regionHeight = rect.Height();
    const RegionPlan plan =
        PlanRegion(rect, m_scaledWidth, m_scaledHeight, m_canvasWidth, m_canvasHeight);
    if (!m_region.Build(m_source, static_cast<unsigned>(std::max(m_regionWidth, 0)),
                        static_cast<unsigned>(std::max(m_regionHeight, 0)), m_regionDC)) {
        return 0;
    }
    int result = 1;
    if (plan.direct) {
        result = ScaleRegion(rect, m_region);
    } else if (!plan.scaler.IsRectEmpty()) {
        result = RenderRegionThroughScratch(plan.scaler, rect);
    }
    if (!result) {
        m_region.UnloadHeader();
        return 0;
    }
    return 1;
}

// The scaler of the mode that drew the frame renders the rectangle, which lies within its
// bounds, into the target, so the strips that scrolling exposes join the frame on the screen.
int CDisplayThread::ScaleRegion(const CRect& rect, const Canvas& target) const {
    ScaleRequest request;
    request.region = 1;
    request.source = m_source;
    request.scaledWidth = m_scaledWidth;
    request.scaledHeight = m_scaledHeight;
    request.canvasWidth = m_canvasWidth;
    request.canvasHeight = m_canvasHeight;
    request.targetBits = target.bits;
    request.targetPalette = target.palette;
    request.regionWidth = static_cast<std::uint32_t>(rect.Width());
    request.regionHeight = static_cast<std::uint32_t>(rect.Height());
    request.regionLeft = static_cast<std::uint32_t>(rect.left);
    request.regionTop = static_cast<std::uint32_t>(rect.top);
    return ScaleInMode(m_frameMode, m_zoomDivisor, request) &&
           (!m_alpha || CompositeOverCheckerboard(m_frameMode, m_zoomDivisor, request, m_alpha,
                                                  rect.left, rect.top));
}

// The scaler renders a region within its bounds into a canvas of its own, and the part
// that the clip box shows is copied into the region canvas, which is grey elsewhere.
int CDisplayThread::RenderRegionThroughScratch(const CRect& scalerRect, const CRect& rect) {
    CDC scratchDC;
    if (!scratchDC.CreateCompatibleDC(nullptr)) {
        return 0;
    }
    Canvas scratch;
    int result = scratch.Build(m_source, static_cast<unsigned>(scalerRect.Width()),
                               static_cast<unsigned>(scalerRect.Height()), scratchDC);
    if (result) {
        result = ScaleRegion(scalerRect, scratch);
    }
    if (result) {
        const CRect shown(std::max(rect.left, scalerRect.left), std::max(rect.top, scalerRect.top),
                          std::min(rect.right, scalerRect.right),
                          std::min(rect.bottom, scalerRect.bottom));
        m_regionDC.BitBlt(shown.left - rect.left, shown.top - rect.top, shown.Width(),
                          shown.Height(), &scratchDC, shown.left - scalerRect.left,
                          shown.top - scalerRect.top, SRCCOPY);
    }
    scratch.ReleaseBitmap(scratchDC);
    return result;
}
