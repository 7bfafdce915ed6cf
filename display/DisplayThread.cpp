#include "display/DisplayThread.h"

#include "display/Zoom.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/SystemMetrics.h"

CDisplayThread::CDisplayThread(FIBITMAP* source, HDC canvasDC, HDC regionDC, HWND frame, HWND view)
    : m_source(source),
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
    m_rescaleMode = 1;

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
    {
        CSingleLock lock(m_renderLock);
        m_rescaleMode = static_cast<int>(lParam);
    }
    RenderFrame(m_zoomDivisor);
}

void CDisplayThread::OnDisplayZoom(WPARAM wParam, LPARAM lParam) {
    if (m_stop.load()) {
        return;
    }
    // Each request moves the divisor on from where the one before left it, but only the newest
    // of those queued one behind the other is drawn: a burst of wheel notches costs one frame.
    float divisor = m_zoomDivisor;
    bool changed = false;
    const auto apply = [&](WPARAM out, LPARAM fit) {
        if (fit != 0) {
            divisor = m_fitDivisor;
            changed = true;
        } else if (const auto next =
                       ZoomStep(divisor, out != 0, m_fitDivisor, m_sourceWidth, m_sourceHeight)) {
            divisor = *next;
            changed = true;
        }
    };
    apply(wParam, lParam);
    MSG queued;
    while (TakeNextPostedMessage(&queued, WM_DISPLAY_ZOOM, WM_DISPLAY_ZOOM)) {
        apply(queued.wParam, queued.lParam);
    }
    if (changed) {
        RenderFrame(divisor);
    }
}
