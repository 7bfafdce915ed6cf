// The display worker: one thread per open picture that owns the zoom, the rescale mode and
// both canvases, and renders frames when the document or the view posts it a request.
//
// Two threads meet here. The worker's thread runs InitInstance, the message handlers and
// every frame render; the GUI thread constructs, stops and destroys the worker and runs the
// region render inside the view's paint. The render lock guards the render state and both
// DCs; the worker never holds it while it waits for the GUI thread.
#pragma once

#include "display/Canvas.h"
#include "display/DisplayMessages.h"
#include "display/FrameGeometry.h"
#include "display/RescaleModes.h"
#include "display/ViewRequests.h"
#include "platform/gdi/DC.h"
#include "platform/thread/CriticalSection.h"
#include "platform/thread/WinThread.h"

#include <FreeImage.h>

#include <atomic>
#include <cstdint>

// A copy of the render state, taken under the render lock.
struct DisplayState {
    float zoomDivisor = 0;
    float fitDivisor = 0;
    int fitByHeight = 0;
    RescaleMode rescaleMode = kFirstRescaleMode;
    bool hasFrame = false;
    std::uint32_t scaledWidth = 0;
    std::uint32_t scaledHeight = 0;
    std::uint32_t canvasWidth = 0;
    std::uint32_t canvasHeight = 0;
    int viewWidth = 0;
    int viewHeight = 0;
};

class CDisplayThread : public CWinThread {
  public:
    // The view's two DCs stay the view's: the worker attaches to them while it lives. A
    // picture with transparency comes as its premultiplied colour and its alpha plane, and is
    // shown over a checkerboard (Checkerboard.h).
    CDisplayThread(FIBITMAP* source, HDC canvasDC, HDC regionDC, HWND frame, HWND view,
                   FIBITMAP* alpha = nullptr);
    // After Shutdown, on the GUI thread: releases both canvases and blanks the zoom text.
    ~CDisplayThread() override;

    BOOL InitInstance() override;
    const ThreadMessageMap* GetMessageMap() const override;

    // On the GUI thread: stops the worker and returns once its thread has ended, handling
    // what the worker sends meanwhile so that a render under way can finish.
    void Shutdown();

    // On the GUI thread, with the render lock held: renders the view's rectangle (logical
    // coordinates) into the region canvas at the last frame's zoom. 1 on success.
    int RenderRegion(const CRect& rect);

    // On the GUI thread: the next frame of an animation, of the same size as the last, drawn
    // from the next render on. The last frame's bitmaps may go once this returns: no render is
    // reading them then.
    void ReplaceSource(FIBITMAP* source, FIBITMAP* alpha);

    CCriticalSection& RenderLock() { return m_renderLock; }
    // With the render lock held: whether a canvas of the worker's is selected into the
    // canvas DC (none after a render that could not build one).
    bool HoldsCanvas() const { return m_canvas.previousObject != nullptr; }

    DisplayState State();
    // -1 before the first frame render, then the result of the last one.
    int LastFrameResult() const { return m_lastFrameResult.load(); }

  private:
    void OnDisplayRender(WPARAM wParam, LPARAM lParam);
    void OnDisplayZoom(WPARAM wParam, LPARAM lParam);
    void OnDisplayZoomAt(WPARAM wParam, LPARAM lParam);
    void OnDisplayViewSize(WPARAM wParam, LPARAM lParam);
    void OnDisplayActualSize(WPARAM wParam, LPARAM lParam);
    // Takes the view's size as it is now, and the fit divisor for it.
    ViewMeasure MeasureView();
    // The picture point at the view's logical point, in the last frame; the middle without one.
    PicturePoint PointOfFrame(int x, int y) const;
    // The picture point at the middle of the view as measured.
    std::optional<FrameAnchor> MiddleOfView(const ViewMeasure& view) const;
    // A zoom request, WM_DISPLAY_ZOOM or WM_DISPLAY_ZOOM_AT, with the zoom requests queued
    // right behind it.
    void ZoomBurst(UINT message, WPARAM wParam, LPARAM lParam);
    int RenderFrame(float divisor, const std::optional<FrameAnchor>& anchor = std::nullopt);
    int RenderRegionThroughScratch(const CRect& scalerRect, const CRect& rect);
    int ScaleRegion(const CRect& rect, const Canvas& target) const;

    FIBITMAP* m_source;
    FIBITMAP* m_alpha;
    int m_viewHeight = 0;
    int m_viewWidth = 0;
    std::uint32_t m_sourceWidth = 0;
    std::uint32_t m_sourceHeight = 0;
    Canvas m_canvas;
    std::uint32_t m_scaledWidth = 0;
    std::uint32_t m_scaledHeight = 0;
    float m_zoomDivisor = 0;
    float m_fitDivisor = 0;
    int m_fitByHeight = 0;
    std::uint32_t m_canvasWidth = 0;
    std::uint32_t m_canvasHeight = 0;
    RescaleMode m_rescaleMode = kFirstRescaleMode;
    // The mode that drew the last frame; its scaler draws the regions that continue it.
    RescaleMode m_frameMode = kFirstRescaleMode;
    bool m_hasFrame = false;
    // The last frame was rendered at the fit divisor: a new view size fits it again.
    bool m_atFit = false;
    // The whole view's size that the last frame was laid out for.
    int m_frameViewWidth = 0;
    int m_frameViewHeight = 0;
    // Where the last frame put the view, and whether that was the middle of the picture: a
    // view still there stays in the middle, as the frame render places it by default.
    CPoint m_frameOrigin;
    bool m_frameCentred = false;
    const HWND m_frame;
    const HDC m_canvasDCHandle;
    CDC m_canvasDC;
    const HDC m_regionDCHandle;
    CDC m_regionDC;
    const HWND m_view;
    Canvas m_region;
    int m_regionWidth = 0;
    int m_regionHeight = 0;
    int m_regionLeft = 0;
    int m_regionTop = 0;
    int m_verticalScrollBarWidth = 0;
    int m_horizontalScrollBarHeight = 0;
    CCriticalSection m_renderLock;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_lastFrameResult{-1};
};
