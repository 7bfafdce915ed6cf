// A scroll view that paints every logical pixel in a colour made of its coordinates and
// notes what it was asked to paint, for tests of scrolling and painting.
#pragma once

#include "platform/gdi/DC.h"
#include "platform/ui/ScrollView.h"

#include <QImage>

#include <vector>

class PatternView : public CScrollView {
  public:
    static COLORREF At(int x, int y) { return RGB(x & 0xFF, y & 0xFF, (x / 256 + y / 256) & 0xFF); }

    void OnDraw(CDC* dc) override {
        CRect clip;
        dc->GetClipBox(&clip);
        clips.push_back(clip);
        origins.push_back(dc->GetViewportOrg());
        for (int y = clip.top; y < clip.bottom; ++y) {
            for (int x = clip.left; x < clip.right; ++x) {
                dc->FillSolidRect(x, y, 1, 1, At(x, y));
            }
        }
    }
    BOOL OnScrollBy(CSize size, BOOL doScroll) override {
        const BOOL scrolled = CScrollView::OnScrollBy(size, doScroll);
        scrolls += scrolled ? 1 : 0;
        return scrolled;
    }

    std::vector<CRect> clips;
    std::vector<CPoint> origins;
    int scrolls = 0;
};

// What the view's part of the screen holds, in device pixels.
QImage ScreenOf(CScrollView& view);
// Whether the image is the pattern as seen from the scroll position.
bool ShowsPatternFrom(const QImage& screen, CPoint position);
