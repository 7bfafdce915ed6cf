// The scroll view of a viewer without a screen. It keeps the scroll sizes and positions that
// the worker hands it, shows scroll bars where the total size passes the client area, owns
// the canvas DC and the region DC, and paints into a 24-bit "screen" through the same paint
// as the real view; scrolling moves the screen's pixels and repaints only the exposed strip.
#pragma once

#include "display/DisplayThread.h"
#include "display/ViewRequests.h"
#include "pixels/BitmapHandle.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/thread/Messages.h"

#include <FreeImage.h>

class CHeadlessView : public CWindowHandle {
  public:
    // width × height: the whole view, scroll bars included, each bar scrollBar thick.
    CHeadlessView(int width, int height, int scrollBar);
    ~CHeadlessView() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    HDC CanvasDC() const { return m_canvasDC.GetSafeHdc(); }
    HDC RegionDC() const { return m_regionDC.GetSafeHdc(); }
    // The worker whose canvases it shows; null while no picture is open.
    void SetWorker(CDisplayThread* worker) { m_worker = worker; }

    // What a wheel turn over the middle of the view does: a zoom step posted.
    void Wheel(bool awayFromUser);
    // A wheel turn with the cursor at the client point: the step keeps the picture point there.
    void WheelAt(bool awayFromUser, CPoint client);
    // The window's size changes: the screen keeps what it showed where it still lies, grey
    // beyond. Resize also tells the worker, as the real view does.
    void SetSize(int width, int height);
    void Resize(int width, int height);
    // What the scroll bars do to reach (x, y): first horizontally, then vertically; each move that
    // takes place shifts the screen and repaints the exposed strip. Returns the client rectangle of
    // the last strip exposed, empty when the view did not move.
    CRect ScrollTo(int x, int y);
    // Marks the client rectangle and repaints it at once.
    void Repaint(const CRect& client);
    // Repaints the whole client area through the region render, as a scrolled view paints.
    void RepaintThroughRegions();

    CPoint ScrollPosition() const { return {m_scrollX, m_scrollY}; }
    CSize TotalSize() const { return {m_totalWidth, m_totalHeight}; }
    bool Scrolled() const { return m_scrolled; }
    int Paints() const { return m_paints; }

    // The visible client area as the screen shows it: a 24-bit bitmap, owned by the caller.
    BitmapHandle CopyScreen() const;

  private:
    void ApplyScrollGeometry(const ScrollGeometry& geometry);
    void Measure(ViewMeasure& measure) const;
    bool MakeScreen();
    void UpdateClientArea();
    void Paint(const RECT& client);
    CRect ScrollDirection(bool horizontal, int target);

    int m_width;
    int m_height;
    const int m_scrollBar;
    CDC m_canvasDC;
    CDC m_regionDC;
    CDC m_screenDC;
    CBitmap m_screen;
    BYTE* m_screenBits = nullptr;
    CDisplayThread* m_worker = nullptr;
    bool m_scrolled = false;
    int m_totalWidth = 0;
    int m_totalHeight = 0;
    int m_scrollX = 0;
    int m_scrollY = 0;
    int m_paints = 0;
};
