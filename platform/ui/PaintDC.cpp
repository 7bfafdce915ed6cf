#include "platform/ui/PaintDC.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>

namespace {

constexpr COLORREF kBackground = RGB(160, 160, 160);

QColor ToQColor(COLORREF colour) {
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

}  // namespace

CPaintDC::CPaintDC(QPainter& painter, const RECT& exposed)
    : m_painter(painter), m_exposed(exposed) {
    CreateCompatibleDC(nullptr);
}

void CPaintDC::FillSolidRect(int x, int y, int width, int height, COLORREF colour) {
    const CPoint origin = GetViewportOrg();
    m_painter.fillRect(QRect(x + origin.x, y + origin.y, width, height), ToQColor(colour));
}

BOOL CPaintDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
    if (rop != PATCOPY) {
        return FALSE;
    }
    FillSolidRect(x, y, width, height, GetBrushColor());
    return TRUE;
}

BOOL CPaintDC::BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY,
                      DWORD rop) {
    if (rop != SRCCOPY || !source || width <= 0 || height <= 0) {
        return FALSE;
    }
    // One conversion straight into the screen's true colour, top row first, into a buffer
    // that the paints of the GUI thread share: a full view is several megabytes, and fresh
    // pages for every paint would cost the wheel more than the copy does.
    static QImage screenPixels;
    if (screenPixels.width() < width || screenPixels.height() < height) {
        screenPixels = QImage(std::max(width, screenPixels.width()),
                              std::max(height, screenPixels.height()), QImage::Format_RGB32);
        if (screenPixels.isNull()) {
            return FALSE;
        }
    }
    auto* pixels = reinterpret_cast<std::uint32_t*>(screenPixels.bits());
    const auto stride = static_cast<std::size_t>(screenPixels.bytesPerLine()) / 4;
    if (!CopyToScreenPixels(*source, sourceX, sourceY, width, height, pixels, stride,
                            kBackground)) {
        return FALSE;
    }
    const CPoint origin = GetViewportOrg();
    m_painter.drawImage(QPoint(x + origin.x, y + origin.y), screenPixels,
                        QRect(0, 0, width, height));
    return TRUE;
}

int CPaintDC::GetClipBox(RECT* rect) const {
    if (!rect) {
        return RGN_ERROR;
    }
    const CPoint origin = GetViewportOrg();
    *rect = RECT{m_exposed.left - origin.x, m_exposed.top - origin.y, m_exposed.right - origin.x,
                 m_exposed.bottom - origin.y};
    return (m_exposed.right > m_exposed.left && m_exposed.bottom > m_exposed.top) ? SIMPLEREGION
                                                                                  : NULLREGION;
}
