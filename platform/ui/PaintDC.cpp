#include "platform/ui/PaintDC.h"

#include "platform/gdi/Bitmap.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>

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
    // The source's pixels in true colour: a 32-bit DIB section that the drawing layer
    // converts them into, palettes and masks applied.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section) {
        return FALSE;
    }
    CBitmap bitmap;
    bitmap.Attach(section);
    CDC copy;
    copy.CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = copy.SelectObject(&bitmap);
    copy.FillSolidRect(0, 0, width, height, kBackground);
    const BOOL copied = copy.BitBlt(0, 0, width, height, source, sourceX, sourceY, SRCCOPY);
    if (copied) {
        // Rows are stored bottom-up; the screen wants them top-down.
        const QImage bottomUp(static_cast<const uchar*>(bits), width, height, width * 4,
                              QImage::Format_RGB32);
        const CPoint origin = GetViewportOrg();
        m_painter.drawImage(QPoint(x + origin.x, y + origin.y), bottomUp.mirrored(false, true));
    }
    copy.SelectObject(previous);
    copy.DeleteDC();
    return copied;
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
