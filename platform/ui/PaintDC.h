// The DC that reaches the screen: the view's paint draws through it with Qt. It keeps its
// selection and viewport origin in a memory DC of its own, and its clip box is the part of
// the window that the paint repaints. Coordinates of the painter are device pixels.
#pragma once

#include "platform/gdi/DC.h"

class QPainter;

class CPaintDC : public CDC {
  public:
    // exposed: the device rectangle of the window to repaint.
    CPaintDC(QPainter& painter, const RECT& exposed);

    void FillSolidRect(int x, int y, int width, int height, COLORREF colour) override;
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop) override;
    // Where the source holds no pixel, the screen shows the background grey.
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY,
                DWORD rop) override;
    int GetClipBox(RECT* rect) const override;

  private:
    QPainter& m_painter;
    RECT m_exposed;
};
