// A viewer without a screen around one picture: a headless frame and view, and a real
// display worker driven by the messages that the menus, the wheel and the scroll bars send.
// korvel-render and the benchmarks run the same session.
#pragma once

#include "display/DisplayThread.h"
#include "tools/HeadlessFrame.h"
#include "tools/HeadlessView.h"
#include "tools/RenderOptions.h"

#include <FreeImage.h>

#include <memory>

class CRenderSession {
  public:
    // The picture stays the caller's and must outlive the session, as does its alpha plane
    // when it has one (the worker's constructor tells).
    CRenderSession(FIBITMAP* picture, const RenderOptions& options, FIBITMAP* alpha = nullptr);
    // Stops the worker before the view and its DCs go.
    ~CRenderSession();
    CRenderSession(const CRenderSession&) = delete;
    CRenderSession& operator=(const CRenderSession&) = delete;

    // Starts the worker's thread; false when it cannot be started.
    bool Start();
    // The requests the options ask for, in the viewer's order: the first frame, the rescale
    // mode, the wheel steps, the fit. True when the last frame render succeeded.
    bool RenderFrames();
    // Scrolls as the scroll bars would; returns the last strip exposed (client rectangle).
    CRect Scroll(int x, int y);
    // Repaints the whole client area through the region render, as the view paints once it
    // has been scrolled.
    void Redraw();
    // One more render of the last frame, in milliseconds, repaint included.
    double RepeatFrame();
    // One more repaint of the client rectangle through the region render, in milliseconds.
    double RepeatRegion(const CRect& client);

    // Returns once the worker has handled every request posted so far.
    void WaitForWorker();

    CHeadlessFrame& Frame() { return m_frame; }
    CHeadlessView& View() { return m_view; }
    CDisplayThread& Worker() { return *m_worker; }

  private:
    void Post(UINT message, WPARAM wParam, LPARAM lParam);

    FIBITMAP* m_picture;
    RenderOptions m_options;
    CHeadlessFrame m_frame;
    CHeadlessView m_view;
    std::unique_ptr<CDisplayThread> m_worker;
    bool m_started = false;
};
