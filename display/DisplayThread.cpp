#include "display/DisplayThread.h"

#include "display/Zoom.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/SystemMetrics.h"

CDisplayThread::CDisplayThread(FIBITMAP* source, HDC canvasDC, HDC regionDC, HWND frame, HWND view,
                               FIBITMAP* alpha)
    : m_source(source),
      m_alpha(alpha),
      m_frame(frame),
      m_canvasDCHandle(canvasDC),
      m_regionDCHandle(regionDC),
      m_view(view) {}

CDisplayThread::~CDisplayThread() {
    // The members below are the thread's: it must be gone before they are.
    if (m_nThreadID != 0 && !HasEnded()) {
        Shutdown();
    }
    {
        CSingleLock lock(m_renderLock);
        m_canvas.ReleaseBitmap(m_canvasDC);
        m_canvasDC.Detach();
        m_region.ReleaseBitmap(m_regionDC);
        m_regionDC.Detach();
        m_canvas.UnloadHeader();
        m_region.UnloadHeader();
    }
    SendMessage(m_frame, WM_SHOW_ZOOM, 0, 1);
}

BOOL CDisplayThread::InitInstance() {
    {
        CSingleLock lock(m_renderLock);
        m_canvasDC.Attach(m_canvasDCHandle);
        m_regionDC.Attach(m_regionDCHandle);
        m_fitByHeight = 0;
        m_rescaleMode = kFirstRescaleMode;
        m_sourceWidth = FreeImage_GetWidth(m_source);
        m_sourceHeight = FreeImage_GetHeight(m_source);
        m_verticalScrollBarWidth = GetSystemMetrics(SM_CXVSCROLL);
        m_horizontalScrollBarHeight = GetSystemMetrics(SM_CYHSCROLL);
        // The region DC always holds a bitmap of the worker's, which every region render
        // replaces.
        if (m_region.bitmap.CreateCompatibleBitmap(&m_regionDC, 1, 1)) {
            m_region.Select(m_regionDC);
        }
    }
    MeasureView();
    CSingleLock lock(m_renderLock);
    m_zoomDivisor = m_fitDivisor;
    return TRUE;
}

// Asked of the view's thread, so never under the render lock: the view's paint may be waiting
// for it. A view that does not answer is measured by its client area.
ViewMeasure CDisplayThread::MeasureView() {
    ViewMeasure view;
    if (!SendMessage(m_view, WM_MEASURE_VIEW, 0, reinterpret_cast<LPARAM>(&view))) {
        RECT client{};
        GetClientRect(m_view, &client);
        view = {};
        view.width = view.clientWidth = client.right - client.left;
        view.height = view.clientHeight = client.bottom - client.top;
    }
    const FitDivisor fit =
        ComputeFitDivisor(m_sourceWidth, m_sourceHeight, view.width, view.height);
    CSingleLock lock(m_renderLock);
    m_viewWidth = view.width;
    m_viewHeight = view.height;
    m_fitDivisor = fit.divisor;
    m_fitByHeight = fit.byHeight;
    return view;
}

// Runs on the worker's thread, the only writer of the frame state, so it reads it unlocked.
PicturePoint CDisplayThread::PointOfFrame(int x, int y) const {
    if (!m_hasFrame) {
        return {};
    }
    return PointUnder({m_scaledWidth, m_scaledHeight, m_canvasWidth, m_canvasHeight}, x, y);
}

std::optional<FrameAnchor> CDisplayThread::MiddleOfView(const ViewMeasure& view) const {
    if (!m_hasFrame || (m_frameCentred && m_frameOrigin == CPoint(view.scrollX, view.scrollY))) {
        return std::nullopt;
    }
    FrameAnchor anchor;
    anchor.point =
        PointOfFrame(view.scrollX + view.clientWidth / 2, view.scrollY + view.clientHeight / 2);
    return anchor;
}

const ThreadMessageMap* CDisplayThread::GetMessageMap() const {
    static const ThreadMessageMapEntry entries[] = {
        {WM_DISPLAY_RENDER, static_cast<ThreadMessageHandler>(&CDisplayThread::OnDisplayRender)},
        {WM_DISPLAY_ZOOM, static_cast<ThreadMessageHandler>(&CDisplayThread::OnDisplayZoom)},
        {WM_DISPLAY_ZOOM_AT, static_cast<ThreadMessageHandler>(&CDisplayThread::OnDisplayZoomAt)},
        {WM_DISPLAY_VIEW_SIZE,
         static_cast<ThreadMessageHandler>(&CDisplayThread::OnDisplayViewSize)},
        {WM_DISPLAY_ACTUAL_SIZE,
         static_cast<ThreadMessageHandler>(&CDisplayThread::OnDisplayActualSize)},
    };
    static const ThreadMessageMap map{entries, std::size(entries)};
    return &map;
}

void CDisplayThread::Shutdown() {
    m_stop.store(true);
    PostThreadMessage(m_nThreadID, WM_QUIT, 0, 0);
    WaitForThreadHandlingSentMessages(*this);
}

void CDisplayThread::ReplaceSource(FIBITMAP* source, FIBITMAP* alpha) {
    CSingleLock lock(m_renderLock);
    m_source = source;
    m_alpha = alpha;
}

DisplayState CDisplayThread::State() {
    CSingleLock lock(m_renderLock);
    return {m_zoomDivisor,  m_fitDivisor,  m_fitByHeight,  m_rescaleMode,
            m_hasFrame,     m_scaledWidth, m_scaledHeight, m_canvasWidth,
            m_canvasHeight, m_viewWidth,   m_viewHeight};
}

void CDisplayThread::OnDisplayRender(WPARAM wParam, LPARAM lParam) {
    if (m_stop.load()) {
        return;
    }
    const ViewMeasure view = MeasureView();
    if (wParam == 0) {
        RenderFrame(m_fitDivisor);
        return;
    }
    if (lParam != 0) {
        CSingleLock lock(m_renderLock);
        m_rescaleMode = static_cast<RescaleMode>(lParam);
    }
    // Another mode shows the same part of the picture; a fitted picture is fitted to the view
    // as it is now.
    if (m_atFit) {
        RenderFrame(m_fitDivisor);
    } else {
        RenderFrame(m_zoomDivisor, MiddleOfView(view));
    }
}

void CDisplayThread::OnDisplayZoom(WPARAM wParam, LPARAM lParam) {
    if (m_stop.load()) {
        return;
    }
    const ViewMeasure view = MeasureView();
    if (lParam != 0) {
        RenderFrame(m_fitDivisor);
        return;
    }
    ZoomStepAround(wParam != 0, MiddleOfView(view));
}

void CDisplayThread::OnDisplayZoomAt(WPARAM wParam, LPARAM lParam) {
    if (m_stop.load()) {
        return;
    }
    const ViewMeasure view = MeasureView();
    std::optional<FrameAnchor> anchor;
    if (m_hasFrame) {
        const POINT at = UnpackPoint(lParam);
        anchor =
            FrameAnchor{PointOfFrame(view.scrollX + at.x, view.scrollY + at.y), false, at.x, at.y};
    }
    ZoomStepAround(wParam != 0, anchor);
}

void CDisplayThread::ZoomStepAround(bool out, const std::optional<FrameAnchor>& anchor) {
    if (const auto next =
            ZoomStep(m_zoomDivisor, out, m_fitDivisor, m_sourceWidth, m_sourceHeight)) {
        RenderFrame(*next, anchor);
    }
}

// The view posts one request for each change of its size; by the time one is handled the view
// may have changed again, so the size is the one measured now and an unchanged size does nothing.
void CDisplayThread::OnDisplayViewSize(WPARAM, LPARAM lParam) {
    if (m_stop.load() || !m_hasFrame) {
        return;
    }
    MeasureView();
    if (m_viewWidth == m_frameViewWidth && m_viewHeight == m_frameViewHeight) {
        return;
    }
    if (m_atFit) {
        RenderFrame(m_fitDivisor);
        return;
    }
    const POINT middle = UnpackPoint(lParam);
    FrameAnchor anchor;
    anchor.point = PointOfFrame(middle.x, middle.y);
    RenderFrame(m_zoomDivisor, anchor);
}

void CDisplayThread::OnDisplayActualSize(WPARAM, LPARAM) {
    if (m_stop.load()) {
        return;
    }
    const ViewMeasure view = MeasureView();
    RenderFrame(1.0f, MiddleOfView(view));
}
