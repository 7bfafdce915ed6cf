/*
 * Drives a display worker thread by posting it render and zoom messages, with the headless view
 * supplying the DCs it is built on. Start comes first, since the view gets its worker only there;
 * then RenderFrames, and after it scrolls, redraws and timed repeats. Frame requests are only
 * queued, so results and timings are taken after a wait for the worker, while scrolls and region
 * repaints go through the view.
 */
#include "tools/RenderSession.h"

#include "display/DisplayMessages.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/thread/WinThread.h"

#include <chrono>
#include <cstdlib>

namespace {

template <typename Work>
double Milliseconds(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace

CRenderSession::CRenderSession(FIBITMAP* picture, const RenderOptions& options, FIBITMAP* alpha)
    : m_picture(picture),
      m_options(options),
      m_view(options.viewWidth, options.viewHeight, options.scrollBar) {
    // The worker reads the bars' thickness when it starts, as the viewer's reads the style's.
    SetSystemMetric(SM_CXVSCROLL, options.scrollBar);
    SetSystemMetric(SM_CYHSCROLL, options.scrollBar);
    m_worker = std::make_unique<CDisplayThread>(m_picture, m_view.CanvasDC(), m_view.RegionDC(),
                                                &m_frame, &m_view, alpha);
}

CRenderSession::~CRenderSession() {
    // Shutdown is only for a thread that did start; a session whose Start failed or was never
    // called skips it.
    if (m_started) {
        m_worker->Shutdown();
    }
    // Cleared before the worker is destroyed, so that the view never holds a dangling pointer.
    m_view.SetWorker(nullptr);
    m_worker.reset();
}

bool CRenderSession::Start() {
    m_started = m_worker->CreateThread();
    if (m_started) {
        m_view.SetWorker(m_worker.get());
    }
    return m_started;
}

bool CRenderSession::RenderFrames() {
    Post(WM_DISPLAY_RENDER, 0, 1);
    if (m_options.mode != kFirstRescaleMode) {
        Post(WM_DISPLAY_RENDER, 1, static_cast<LPARAM>(m_options.mode));
    }
    // The sign gives the direction and the magnitude the count: -3 makes three Wheel(false) calls.
    for (int step = 0; step < std::abs(m_options.zoomSteps); ++step) {
        m_view.Wheel(m_options.zoomSteps > 0);
    }
    if (m_options.fit) {
        Post(WM_DISPLAY_ZOOM, 0, 1);
    }
    // Without this wait the result below could be read before the queued requests were handled.
    WaitForWorker();
    return m_worker->LastFrameResult() == 1;
}

CRect CRenderSession::Scroll(int x, int y) {
    return m_view.ScrollTo(x, y);
}

void CRenderSession::Redraw() {
    m_view.RepaintThroughRegions();
}

double CRenderSession::RepeatFrame() {
    // Reposting the worker's current mode repeats the frame without switching modes.
    const RescaleMode mode = m_worker->State().rescaleMode;
    return Milliseconds([&] {
        Post(WM_DISPLAY_RENDER, 1, static_cast<LPARAM>(mode));
        WaitForWorker();
    });
}

double CRenderSession::RepeatRegion(const CRect& client) {
    return Milliseconds([&] { m_view.Repaint(client); });
}

void CRenderSession::WaitForWorker() {
    WaitForThreadIdleHandlingSentMessages(*m_worker);
    // Boxes that the worker asked for are shown on this thread's own loop.
    ProcessPendingMessages();
}

void CRenderSession::Post(UINT message, WPARAM wParam, LPARAM lParam) {
    PostThreadMessage(m_worker->m_nThreadID, message, wParam, lParam);
}
