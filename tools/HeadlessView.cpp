#include "tools/HeadlessView.h"

#include "display/ViewPaint.h"
#include "pixels/PixelLayout.h"
#include "tools/HeadlessPaintDC.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

CHeadlessView::CHeadlessView(int width, int height, int scrollBar)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1)), m_scrollBar(scrollBar) {
    m_canvasDC.CreateCompatibleDC(nullptr);
    m_regionDC.CreateCompatibleDC(nullptr);
    m_screenDC.CreateCompatibleDC(nullptr);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = m_width;
    info.bmiHeader.biHeight = m_height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    if (HBITMAP screen = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0)) {
        m_screen.Attach(screen);
        m_screenBits = static_cast<BYTE*>(bits);
        m_screenDC.SelectObject(&m_screen);
        m_screenDC.FillSolidRect(0, 0, m_width, m_height, kBackgroundColour);
    }
    UpdateClientArea();
}

CHeadlessView::~CHeadlessView() = default;

LRESULT CHeadlessView::WindowProc(UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
        case WM_APPLY_SCROLL_GEOMETRY:
            ApplyScrollGeometry(*reinterpret_cast<const ScrollGeometry*>(lParam));
            return 0;
        case WM_PAINT:
            Paint(TakeInvalidRect());
            return 0;
        default:
            return 0;
    }
}

void CHeadlessView::Wheel(bool awayFromUser) {
    if (!m_worker) {
        return;
    }
    m_scrolled = false;
    PostThreadMessage(m_worker->m_nThreadID, WM_DISPLAY_ZOOM, awayFromUser ? 1 : 0, 0);
}

CRect CHeadlessView::ScrollTo(int x, int y) {
    const CRect horizontal = ScrollDirection(true, x);
    const CRect vertical = ScrollDirection(false, y);
    return vertical.IsRectEmpty() ? horizontal : vertical;
}

void CHeadlessView::Repaint(const CRect& client) {
    InvalidateRect(this, &client, FALSE);
    UpdateWindow(this);
}

void CHeadlessView::RepaintThroughRegions() {
    m_scrolled = true;
    Repaint(ClientRect());
}

BitmapHandle CHeadlessView::CopyScreen() const {
    const CRect client(ClientRect());
    BitmapHandle copy(FreeImage_Allocate(client.Width(), client.Height(), 24));
    if (!copy || !m_screenBits) {
        return copy;
    }
    const std::uint32_t stride = RowStride(static_cast<std::uint32_t>(m_width), 24);
    for (int y = 0; y < client.Height(); ++y) {
        const BYTE* row = m_screenBits + static_cast<std::size_t>(m_height - 1 - y) * stride;
        std::memcpy(FreeImage_GetScanLine(copy.get(), client.Height() - 1 - y), row,
                    static_cast<std::size_t>(client.Width()) * 3);
    }
    return copy;
}

// As a scroll view does: the sizes first, which may show or hide the bars and so clamp the
// positions, then the positions where the render set them.
void CHeadlessView::ApplyScrollGeometry(const ScrollGeometry& geometry) {
    m_totalWidth = std::max(geometry.totalWidth, 0);
    m_totalHeight = std::max(geometry.totalHeight, 0);
    UpdateClientArea();
    if (geometry.setHorizontal) {
        m_scrollX = geometry.horizontal;
    }
    if (geometry.setVertical) {
        m_scrollY = geometry.vertical;
    }
    const CRect client(ClientRect());
    m_scrollX = std::clamp(m_scrollX, 0, std::max(0, m_totalWidth - client.Width()));
    m_scrollY = std::clamp(m_scrollY, 0, std::max(0, m_totalHeight - client.Height()));
}

// A bar shows where the total passes the client area that the other bar leaves.
void CHeadlessView::UpdateClientArea() {
    bool horizontalBar = m_totalWidth > m_width;
    bool verticalBar = m_totalHeight > m_height;
    if (horizontalBar && !verticalBar) {
        verticalBar = m_totalHeight > m_height - m_scrollBar;
    }
    if (verticalBar && !horizontalBar) {
        horizontalBar = m_totalWidth > m_width - m_scrollBar;
    }
    SetClientRect({0, 0, std::max(m_width - (verticalBar ? m_scrollBar : 0), 1),
                   std::max(m_height - (horizontalBar ? m_scrollBar : 0), 1)});
}

void CHeadlessView::Paint(const RECT& client) {
    if (CRect(client).IsRectEmpty()) {
        return;
    }
    ++m_paints;
    CHeadlessPaintDC dc(m_screenDC.GetSafeHdc(), POINT{m_scrollX, m_scrollY}, client);
    if (m_worker) {
        PaintView(dc, *m_worker, m_scrolled, m_canvasDC, m_regionDC);
    } else {
        RECT box{};
        dc.GetClipBox(&box);
        dc.FillSolidRect(box.left, box.top, box.right - box.left, box.bottom - box.top,
                         kBackgroundColour);
    }
}

// The screen's pixels move by the scroll and only the strip that comes into view is
// repainted, as a window scroll does.
CRect CHeadlessView::ScrollDirection(bool horizontal, int target) {
    const CRect client(ClientRect());
    const int extent = horizontal ? client.Width() : client.Height();
    const int total = horizontal ? m_totalWidth : m_totalHeight;
    int& position = horizontal ? m_scrollX : m_scrollY;
    const int next = std::clamp(target, 0, std::max(0, total - extent));
    const int delta = next - position;
    if (delta == 0) {
        return {};
    }
    position = next;
    m_scrolled = true;

    CRect exposed = client;
    if (std::abs(delta) < extent) {
        const int kept = extent - std::abs(delta);
        const int from = delta > 0 ? delta : 0;
        const int to = delta > 0 ? 0 : -delta;
        if (horizontal) {
            m_screenDC.BitBlt(to, 0, kept, client.Height(), &m_screenDC, from, 0, SRCCOPY);
            exposed = delta > 0 ? CRect(kept, 0, extent, client.Height())
                                : CRect(0, 0, -delta, client.Height());
        } else {
            m_screenDC.BitBlt(0, to, client.Width(), kept, &m_screenDC, 0, from, SRCCOPY);
            exposed = delta > 0 ? CRect(0, kept, client.Width(), extent)
                                : CRect(0, 0, client.Width(), -delta);
        }
    }
    Repaint(exposed);
    return exposed;
}
