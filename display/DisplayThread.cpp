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
    ZoomBurst(WM_DISPLAY_ZOOM, wParam, lParam);
}

void CDisplayThread::OnDisplayZoomAt(WPARAM wParam, LPARAM lParam) {
    ZoomBurst(WM_DISPLAY_ZOOM_AT, wParam, lParam);
}

// Each request moves the divisor on from where the one before left it, but only the newest of
// those queued one behind the other is drawn: a burst of wheel notches costs one frame. No
// frame is drawn between them, so every point that a request keeps in place is a point of the
// frame on the screen, and the newest request's point is the one the drawn frame keeps.
void CDisplayThread::ZoomBurst(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_stop.load()) {
        return;
    }
    const ViewMeasure view = MeasureView();
    float divisor = m_zoomDivisor;
    bool changed = false;
    std::optional<FrameAnchor> anchor;
    const auto apply = [&](UINT kind, WPARAM out, LPARAM at) {
        if (kind == WM_DISPLAY_ZOOM && at != 0) {
            divisor = m_fitDivisor;
            anchor.reset();
            changed = true;
            return;
        }
        const auto next = ZoomStep(divisor, out != 0, m_fitDivisor, m_sourceWidth, m_sourceHeight);
        if (!next) {
            return;
        }
        divisor = *next;
        changed = true;
        if (kind == WM_DISPLAY_ZOOM) {
            anchor = MiddleOfView(view);
        } else if (m_hasFrame) {
            const POINT point = UnpackPoint(at);
            anchor = FrameAnchor{PointOfFrame(view.scrollX + point.x, view.scrollY + point.y),
                                 false, point.x, point.y};
        } else {
            anchor.reset();
        }
    };
    apply(message, wParam, lParam);
    MSG queued;
    // A worker asked to stop leaves the rest of the burst to the queue it is abandoning.
    while (!m_stop.load() &&
           (TakeNextPostedMessage(&queued, WM_DISPLAY_ZOOM, WM_DISPLAY_ZOOM) ||
            TakeNextPostedMessage(&queued, WM_DISPLAY_ZOOM_AT, WM_DISPLAY_ZOOM_AT))) {
        apply(queued.message, queued.wParam, queued.lParam);
    }
    if (changed) {
        RenderFrame(divisor, anchor);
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
