#include "display/DisplayThread.h"
#include "display/FrameBands.h"
#include "display/FrameGeometry.h"
#include "display/RescaleModes.h"

#include <bit>

// The drawing phase holds the render lock, so the paint never sees a half-built canvas; the
// presenting phase waits for the GUI thread and so runs without it.
int CDisplayThread::RenderFrame(float divisor, const std::optional<FrameAnchor>& anchor) {
    FrameLayout layout;
    {
        CSingleLock lock(m_renderLock);
        m_canvas.ReleaseBitmap(m_canvasDC);
        m_canvas.UnloadHeader();
        m_canvasDC.SetViewportOrg(0, 0);
        layout =
            ComputeFrameLayout(m_sourceWidth, m_sourceHeight, divisor, m_viewWidth, m_viewHeight,
                               m_verticalScrollBarWidth, m_horizontalScrollBarHeight, anchor);
        if (!m_canvas.Build(m_source, layout.canvasWidth, layout.canvasHeight, m_canvasDC)) {
            m_lastFrameResult.store(0);
            return 0;
        }
        ScaleRequest request =
            FrameRequest(m_source, layout.scaledWidth, layout.scaledHeight, layout.canvasWidth,
                         layout.canvasHeight, m_canvas.bits, m_canvas.palette);
        // The canvas shows the window at the scroll position that the view is about to take.
        request.frameLeft = static_cast<std::uint32_t>(layout.originX);
        request.frameTop = static_cast<std::uint32_t>(layout.originY);
        // Each band is composited over the checkerboard as soon as it is drawn.
        const FrameAlpha alpha{m_alpha, layout.originX, layout.originY};
        if (!ScaleInBands(m_rescaleMode, divisor, request,
                          FrameBandCount(m_rescaleMode, request, m_alpha), alpha)) {
            m_canvas.UnloadHeader();
            m_lastFrameResult.store(0);
            return 0;
        }
        m_zoomDivisor = divisor;
        m_frameMode = m_rescaleMode;
        m_scaledWidth = layout.scaledWidth;
        m_scaledHeight = layout.scaledHeight;
        m_canvasWidth = layout.canvasWidth;
        m_canvasHeight = layout.canvasHeight;
        m_hasFrame = true;
        m_atFit = divisor == m_fitDivisor;
        m_frameViewWidth = m_viewWidth;
        m_frameViewHeight = m_viewHeight;
        m_frameOrigin = CPoint(layout.originX, layout.originY);
        m_frameCentred =
            layout.originX ==
                static_cast<int>(FrameScrollPosition(layout.scaledWidth, layout.canvasWidth)) &&
            layout.originY ==
                static_cast<int>(FrameScrollPosition(layout.scaledHeight, layout.canvasHeight));
        m_canvasDC.SetViewportOrg(-layout.originX, -layout.originY);
    }
    SendMessage(m_view, WM_APPLY_SCROLL_GEOMETRY, 0, reinterpret_cast<LPARAM>(&layout.scroll));
    SendMessage(m_frame, WM_SHOW_ZOOM, std::bit_cast<std::uint32_t>(divisor), 0);
    InvalidateRect(m_view, nullptr, FALSE);
    UpdateWindow(m_view);
    m_lastFrameResult.store(1);
    return 1;
}
