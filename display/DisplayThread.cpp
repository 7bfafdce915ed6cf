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
    CSingleLock lock(m_renderLock);
    m_canvasDC.Attach(m_canvasDCHandle);
    m_regionDC.Attach(m_regionDCHandle);
    m_fitByHeight = 0;
    m_rescaleMode = kFirstRescaleMode;

    RECT client{};
    GetClientRect(m_view, &client);
    m_viewWidth = client.right - client.left;
    m_viewHeight = client.bottom - client.top;
    m_sourceWidth = FreeImage_GetWidth(m_source);
    m_sourceHeight = FreeImage_GetHeight(m_source);

    const FitDivisor fit =
        ComputeFitDivisor(m_sourceWidth, m_sourceHeight, m_viewWidth, m_viewHeight);
    m_fitDivisor = fit.divisor;
    m_fitByHeight = fit.byHeight;
    m_zoomDivisor = m_fitDivisor;

    m_verticalScrollBarWidth = GetSystemMetrics(SM_CXVSCROLL);
    m_horizontalScrollBarHeight = GetSystemMetrics(SM_CYHSCROLL);

    // The region DC always holds a bitmap of the worker's, which every region render replaces.
    if (m_region.bitmap.CreateCompatibleBitmap(&m_regionDC, 1, 1)) {
        m_region.Select(m_regionDC);
    }
    return TRUE;
}

const ThreadMessageMap* CDisplayThread::GetMessageMap() const {
    static const ThreadMessageMapEntry entries[] = {
        {WM_DISPLAY_RENDER, static_cast<ThreadMessageHandler>(&CDisplayThread::OnDisplayRender)},
        {WM_DISPLAY_ZOOM, static_cast<ThreadMessageHandler>(&CDisplayThread::OnDisplayZoom)},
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
    if (wParam == 0) {
        RenderFrame(m_fitDivisor);
        return;
    }
    if (lParam != 0) {
        CSingleLock lock(m_renderLock);
        m_rescaleMode = static_cast<RescaleMode>(lParam);
    }
    RenderFrame(m_zoomDivisor);
}

void CDisplayThread::OnDisplayZoom(WPARAM wParam, LPARAM lParam) {
    if (m_stop.load()) {
        return;
    }
    if (lParam != 0) {
        RenderFrame(m_fitDivisor);
        return;
    }
    if (const auto next =
            ZoomStep(m_zoomDivisor, wParam != 0, m_fitDivisor, m_sourceWidth, m_sourceHeight)) {
        RenderFrame(*next);
    }
}
