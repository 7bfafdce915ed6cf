/*
 * Stands in for a scrolling window by painting into a bitmap in memory that CopyScreen can read
 * back. Messages bring in the scroll geometry, measure the view and trigger paints; the wheel and
 * resize calls post requests to the worker. The client rectangle, the total sizes and the scroll
 * positions belong together: UpdateClientArea has to run before the positions are clamped, because
 * a bar that appears shrinks the client area. m_scrolled tells the paint whether the view has
 * moved since the last geometry arrived.
 */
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
    // No old screen exists yet, so this copies nothing and does not depend on the client rectangle
    // set on the next line.
    MakeScreen();
    UpdateClientArea();
}

CHeadlessView::~CHeadlessView() = default;

// A grey screen of the view's whole size, with what the old one showed in its top left corner.
bool CHeadlessView::MakeScreen() {
    void* bits = nullptr;
    HBITMAP screen = CreateTrueColourSection(m_width, m_height, &bits);
    if (!screen) {
        return false;
    }
    // A second DC is needed because the old bitmap is still selected in m_screenDC, from which its
    // pixels are copied.
    CDC nextDC;
    nextDC.CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = nextDC.SelectObject(screen);
    nextDC.FillSolidRect(0, 0, m_width, m_height, kBackgroundColour);
    if (m_screenBits) {
        // SetSize calls this before UpdateClientArea, so this is still the old client rectangle:
        // the old scroll bar area is left out of the copy, and a smaller new bitmap clips it.
        const CRect client(ClientRect());
        nextDC.BitBlt(0, 0, client.Width(), client.Height(), &m_screenDC, 0, 0, SRCCOPY);
    }
    // GDI lets a bitmap be selected into only one DC at a time, so nextDC has to give it up before
    // m_screenDC can take it.
    nextDC.SelectObject(previous);
    m_screenDC.SelectObject(screen);
    // The old bitmap can go only now that the line above has taken it out of m_screenDC.
    m_screen.DeleteObject();
    m_screen.Attach(screen);
    m_screenBits = static_cast<BYTE*>(bits);
    return true;
}

void CHeadlessView::SetSize(int width, int height) {
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
    MakeScreen();
    UpdateClientArea();
    const CRect client(ClientRect());
    // A smaller client area allows a larger scroll: a total width of 1000 in a client 800 wide
    // gives positions 0 to 200. A picture that fits is held at 0.
    m_scrollX = std::clamp(m_scrollX, 0, std::max(0, m_totalWidth - client.Width()));
    m_scrollY = std::clamp(m_scrollY, 0, std::max(0, m_totalHeight - client.Height()));
}

void CHeadlessView::Resize(int width, int height) {
    const CRect client(ClientRect());
    // The point in the middle of the view, in scrolled coordinates, has to be taken before SetSize
    // changes the client area and clamps the positions. A scroll of 100 in a client 800 wide gives
    // 500.
    const LPARAM middle =
        PackPoint(m_scrollX + client.Width() / 2, m_scrollY + client.Height() / 2);
    SetSize(width, height);
    if (m_worker) {
        PostThreadMessage(m_worker->m_nThreadID, WM_DISPLAY_VIEW_SIZE, 0, middle);
    }
}

void CHeadlessView::Measure(ViewMeasure& measure) const {
    const CRect client(ClientRect());
    measure.width = m_width;
    measure.height = m_height;
    measure.clientWidth = client.Width();
    measure.clientHeight = client.Height();
    measure.scrollX = m_scrollX;
    measure.scrollY = m_scrollY;
}

LRESULT CHeadlessView::WindowProc(UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
        case WM_APPLY_SCROLL_GEOMETRY:
            // The pointer in lParam is used only during the call; the values are copied into the
            // members.
            ApplyScrollGeometry(*reinterpret_cast<const ScrollGeometry*>(lParam));
            return 0;
        case WM_MEASURE_VIEW:
            Measure(*reinterpret_cast<ViewMeasure*>(lParam));
            return 1;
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
    PostThreadMessage(m_worker->m_nThreadID, WM_DISPLAY_ZOOM, awayFromUser ? 1 : 0, 0);
}

void CHeadlessView::WheelAt(bool awayFromUser, CPoint client) {
    if (!m_worker) {
        return;
    }
    PostThreadMessage(m_worker->m_nThreadID, WM_DISPLAY_ZOOM_AT, awayFromUser ? 1 : 0,
                      PackPoint(client.x, client.y));
}

CRect CHeadlessView::ScrollTo(int x, int y) {
    // The horizontal move is repainted in full before the vertical one starts, so the second shift
    // moves pixels that are already up to date.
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
    // The stride follows the whole view's width, since the screen bitmap includes the area of the
    // scroll bars, while only the client's width is copied from each row.
    const std::uint32_t stride = RowStride(static_cast<std::uint32_t>(m_width), 24);
    for (int y = 0; y < client.Height(); ++y) {
        const BYTE* row = m_screenBits + static_cast<std::size_t>(m_height - 1 - y) * stride;
        std::memcpy(FreeImage_GetScanLine(copy.get(), client.Height() - 1 - y), row,
                    static_cast<std::size_t>(client.Width()) * 3);
    }
    return copy;
}

// As a scroll view does: the sizes first, which may show or hide the bars and so clamp the
// positions, then the positions where the render set them. A new frame covers the view again,
// so the paints copy its canvas.
void CHeadlessView::ApplyScrollGeometry(const ScrollGeometry& geometry) {
    m_scrolled = false;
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
    // Each bar can force the other. In a view of 817 by 917 with bars of 17, a total of 900 by 910
    // needs the horizontal bar; that leaves 900 rows, fewer than 910, so the vertical bar appears
    // too and the client becomes 800 by 900.
    bool horizontalBar = m_totalWidth > m_width;
    bool verticalBar = m_totalHeight > m_height;
    if (horizontalBar && !verticalBar) {
        verticalBar = m_totalHeight > m_height - m_scrollBar;
    }
    if (verticalBar && !horizontalBar) {
        horizontalBar = m_totalWidth > m_width - m_scrollBar;
    }
    // At least one pixel remains each way, however thick the bars are, so the client rectangle is
    // never empty.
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
        // Without a worker there is no picture to draw. The clip box is already shifted by the
        // scroll, as the DC's origin is, so filling it covers exactly the client rectangle asked
        // for.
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
    // A reference, so that the assignment below moves the member itself.
    int& position = horizontal ? m_scrollX : m_scrollY;
    const int next = std::clamp(target, 0, std::max(0, total - extent));
    const int delta = next - position;
    if (delta == 0) {
        return {};
    }
    // Position and flag have to be set before Repaint, because Paint reads both.
    position = next;
    m_scrolled = true;

    // A move of a whole client extent or more keeps no pixels, so all of the client is exposed.
    CRect exposed = client;
    if (std::abs(delta) < extent) {
        // Going from 0 to 150 in a client 800 wide keeps 650 columns: those from x = 150 move to
        // 0, and 650 to 800 is exposed. Going back moves them from 0 to 150 and exposes 0 to 150.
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
