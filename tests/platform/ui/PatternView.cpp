/*
 * Reads back the pixels a scroll view shows and compares each with the pattern's colour for its
 * own place plus the scroll position.
 */
#include "PatternView.h"

#include <QScreen>

QImage ScreenOf(CScrollView& view) {
    const QPoint at = view.viewport()->mapTo(&view, QPoint(0, 0));
    return view.screen()
        ->grabWindow(view.winId(), at.x(), at.y(), view.viewport()->width(),
                     view.viewport()->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

bool ShowsPatternFrom(const QImage& screen, CPoint position) {
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            const COLORREF c = PatternView::At(x + position.x, y + position.y);
            if (screen.pixel(x, y) != qRgb(GetRValue(c), GetGValue(c), GetBValue(c))) {
                return false;
            }
        }
    }
    // A null image has no pixels to differ, so the loops alone would let it pass.
    return !screen.isNull();
}
