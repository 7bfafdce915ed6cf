/*
 * Brings paintDC's clip box up to date in one of two ways. An unscrolled view copies the overlap
 * of clip and canvas and fills the rest with grey; a scrolled one has the worker render just the
 * clip into the region DC and copies that.
 */
#include "display/ViewPaint.h"

#include "pixels/PixelLayout.h"

#include <algorithm>

namespace {

void FillGrey(CDC& dc, const CRect& rect) {
    if (!rect.IsRectEmpty()) {
        dc.FillSolidRect(rect.left, rect.top, rect.Width(), rect.Height(), kBackgroundColour);
    }
}

// Copies the part of clip that source covers (covered, logical) and greys the rest.
void CopyWithGreyAround(CDC& paintDC, const CRect& clip, CDC& source, const CRect& covered) {
    const CRect inner(std::max(clip.left, covered.left), std::max(clip.top, covered.top),
                      std::min(clip.right, covered.right), std::min(clip.bottom, covered.bottom));
    if (inner.IsRectEmpty()) {
        FillGrey(paintDC, clip);
        return;
    }
    // The top and bottom bands span the clip's full width and the side bands only inner's height,
    // so no two overlap. With clip 0,0 to 100,100 and covered 0,0 to 80,60, the bottom band is 100
    // by 40 and the right one 20 by 60.
    FillGrey(paintDC, CRect(clip.left, clip.top, clip.right, inner.top));
    FillGrey(paintDC, CRect(clip.left, inner.bottom, clip.right, clip.bottom));
    FillGrey(paintDC, CRect(clip.left, inner.top, inner.left, inner.bottom));
    FillGrey(paintDC, CRect(inner.right, inner.top, clip.right, inner.bottom));
    paintDC.BitBlt(inner.left, inner.top, inner.Width(), inner.Height(), &source, inner.left,
                   inner.top, SRCCOPY);
}

}  // namespace

void PaintView(CDC& paintDC, CDisplayThread& worker, bool scrolled, CDC& canvasDC, CDC& regionDC) {
    RECT box{};
    paintDC.GetClipBox(&box);
    const CRect clip(box);
    if (clip.IsRectEmpty()) {
        return;
    }
    CSingleLock lock(worker.RenderLock());
    if (!scrolled) {
        // Stays empty while the worker holds no canvas, which turns the whole clip grey.
        RECT canvasArea{};
        if (worker.HoldsCanvas()) {
            canvasDC.GetClipBox(&canvasArea);
        }
        CopyWithGreyAround(paintDC, clip, canvasDC, CRect(canvasArea));
        return;
    }
    if (worker.RenderRegion(clip)) {
        // The region DC holds clip's top left corner at 0,0.
        paintDC.BitBlt(clip.left, clip.top, clip.Width(), clip.Height(), &regionDC, 0, 0, SRCCOPY);
    } else {
        FillGrey(paintDC, clip);
    }
}
