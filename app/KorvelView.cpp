/*
 * Turns mouse and menu input into either scrolling, done here at once, or zoom requests, posted to
 * the document's display thread. The worker's answer comes back through WindowProc as a new scroll
 * geometry, which ends the scrolled state that OnScrollBy began. Painting hands both memory DCs
 * and that state to PaintView. The middle of the client area is noted after each scroll and each
 * new geometry, so that a resize can tell the worker which point to keep.
 */
#include "app/KorvelView.h"

#include "display/DisplayMessages.h"
#include "display/DisplayThread.h"
#include "display/ViewPaint.h"
#include "document/KorvelDoc.h"
#include "platform/gdi/Brush.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/WinApp.h"
#include "res/resource.h"

#include <QCursor>

namespace {

constexpr COLORREF kBackground = RGB(160, 160, 160);

}  // namespace

// The cast is unchecked: it relies on the document template pairing this view with CKorvelDoc. A
// null document stays null, so callers test for it.
CKorvelDoc* CKorvelView::GetDocument() const {
    return static_cast<CKorvelDoc*>(CScrollView::GetDocument());
}

int CKorvelView::OnCreate() {
    if (CScrollView::OnCreate() == -1) {
        return -1;
    }
    // Memory DCs need no screen DC to be compatible with: the drawing layer is plain memory.
    m_canvasDC.CreateCompatibleDC(nullptr);
    m_regionDC.CreateCompatibleDC(nullptr);
    // Only the exact text "1" turns the wheel round; any other value, or no application object,
    // leaves the default.
    if (const CWinApp* app = AfxGetApp()) {
        m_wheelAwayZoomsIn = app->GetProfileString("Mouse", "WheelAwayZoomsIn", "0") == "1";
    }
    return 0;
}

bool CKorvelView::HasPicture() const {
    const CKorvelDoc* document = GetDocument();
    return document && document->ShowsPicture();
}

void CKorvelView::PostToWorker(UINT message, WPARAM wParam, LPARAM lParam) const {
    // Without a picture the request is dropped, and the display thread's pointer isn't touched.
    if (HasPicture()) {
        PostThreadMessage(GetDocument()->m_pDisplayThread->m_nThreadID, message, wParam, lParam);
    }
}

void CKorvelView::OnDestroy() {
    m_canvasDC.DeleteDC();
    m_regionDC.DeleteDC();
    CScrollView::OnDestroy();
}

void CKorvelView::OnInitialUpdate() {
    CScrollView::OnInitialUpdate();
    ResetScrollSizes();
    m_bScrolled = FALSE;
}

void CKorvelView::ResetScrollSizes() {
    // An empty size leaves nothing to scroll until WM_APPLY_SCROLL_GEOMETRY brings the real one.
    SetScrollSizes(MM_TEXT, CSize(0, 0));
}

void CKorvelView::OnDraw(CDC* dc) {
    const CKorvelDoc* document = GetDocument();
    if (!document || !document->ShowsPicture()) {
        return;
    }
    PaintView(*dc, *document->m_pDisplayThread, m_bScrolled != FALSE, m_canvasDC, m_regionDC);
}

BOOL CKorvelView::OnEraseBkgnd(CDC* dc) {
    const CKorvelDoc* document = GetDocument();
    // With a picture shown, erasing is reported as done without drawing, so the grey doesn't flash
    // up before OnDraw paints.
    if (document && document->ShowsPicture()) {
        return TRUE;
    }
    CBrush brush;
    brush.CreateSolidBrush(kBackground);
    const HGDIOBJ previous = dc->SelectObject(&brush);
    CRect clip;
    dc->GetClipBox(&clip);
    dc->PatBlt(clip.left, clip.top, clip.Width(), clip.Height(), PATCOPY);
    // The previous brush goes back first, because GDI objects must not be deleted while a DC has
    // them selected.
    dc->SelectObject(previous);
    brush.DeleteObject();
    return TRUE;
}

void CKorvelView::OnLButtonDblClk(UINT flags, CPoint point) {
    CKorvelDoc* document = GetDocument();
    if (document && !document->m_pPicture) {
        document->OnFileOpen();
    }
    CScrollView::OnLButtonDblClk(flags, point);
}

// The step keeps the picture point under the cursor where it is; over a scroll bar, where no
// picture point lies under it, the point at the middle of the view. The new frame ends the
// scrolled state, so a refused step leaves the view as it is.
BOOL CKorvelView::OnMouseWheel(UINT, short delta, CPoint point) {
    const bool away = delta > 0;
    // The value 1 asks for a step out, 0 for a step in. By default a turn away gives true !=
    // false, so 1; with the profile's setting it gives true != true, so 0, and a turn towards the
    // user gives 1.
    const WPARAM out = away != m_wheelAwayZoomsIn ? 1 : 0;
    const CRect client = ClientRect();
    if (point.x >= 0 && point.y >= 0 && point.x < client.Width() && point.y < client.Height()) {
        PostToWorker(WM_DISPLAY_ZOOM_AT, out, PackPoint(point.x, point.y));
    } else {
        PostToWorker(WM_DISPLAY_ZOOM, out, 0);
    }
    return TRUE;
}

void CKorvelView::OnLButtonDown(UINT, CPoint point) {
    if (!HasPicture()) {
        return;
    }
    m_dragging = true;
    m_dragFrom = point;
    // Both the cursor and the scroll position are kept from the start of the drag, as OnMouseMove
    // measures from them.
    m_dragScroll = GetScrollPosition();
    viewport()->setCursor(Qt::ClosedHandCursor);
}

void CKorvelView::OnMouseMove(UINT, CPoint point) {
    if (!m_dragging) {
        return;
    }
    // Reckoned from the start of the drag, not from the last move, so errors can't add up. With
    // the scroll at 200, a drag from x = 150 to 120 gives 200 - (120 - 150) = 230: the picture
    // follows the cursor to the left.
    ScrollToPosition(CPoint(m_dragScroll.x - (point.x - m_dragFrom.x),
                            m_dragScroll.y - (point.y - m_dragFrom.y)));
}

void CKorvelView::OnLButtonUp(UINT flags, CPoint point) {
    if (!m_dragging) {
        return;
    }
    // The way to the release point is scrolled while m_dragging still holds; once it is cleared,
    // OnMouseMove does nothing.
    OnMouseMove(flags, point);
    m_dragging = false;
    viewport()->unsetCursor();
}

void CKorvelView::ScrollByClient(int tenthsAcross, int tenthsDown) {
    const CRect client = ClientRect();
    const CPoint position = GetScrollPosition();
    // Multiplying before dividing keeps the tenths accurate: a client 805 wide scrolls by 80 for
    // one tenth and by the full 805 for ten.
    ScrollToPosition(CPoint(position.x + client.Width() * tenthsAcross / 10,
                            position.y + client.Height() * tenthsDown / 10));
}

void CKorvelView::GoAcross(bool right) {
    // A scroll limit of zero means that the picture fits across, so the key steps to a neighbour
    // through the frame's command instead.
    if (GetScrollLimit().x == 0) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(window())) {
            frame->OnCommand(right ? ID_GO_NEXT : ID_GO_PREVIOUS);
        }
        return;
    }
    ScrollByClient(right ? 1 : -1, 0);
}

BOOL CKorvelView::OnCmdMsg(UINT id, CommandCall call, CCmdUI* update) {
    // One rule for all the commands below: they are enabled only while a picture is shown.
    const auto whenPicture = [this](CCmdUI* ui) { ui->Enable(HasPicture()); };
    const auto handle = [&](auto run) { return Handle(call, update, run, whenPicture); };
    switch (id) {
        case ID_VIEW_ZOOM_IN:
            return handle([this] { PostToWorker(WM_DISPLAY_ZOOM, 0, 0); });
        case ID_VIEW_ZOOM_OUT:
            return handle([this] { PostToWorker(WM_DISPLAY_ZOOM, 1, 0); });
        case ID_VIEW_ACTUAL_SIZE:
            return handle([this] { PostToWorker(WM_DISPLAY_ACTUAL_SIZE, 0, 0); });
        case ID_GO_RIGHT:
            return handle([this] { GoAcross(true); });
        case ID_GO_LEFT:
            return handle([this] { GoAcross(false); });
        case ID_SCROLL_UP:
            return handle([this] { ScrollByClient(0, -1); });
        case ID_SCROLL_DOWN:
            return handle([this] { ScrollByClient(0, 1); });
        case ID_SCROLL_PAGE_UP:
            return handle([this] { ScrollByClient(0, -10); });
        case ID_SCROLL_PAGE_DOWN:
            return handle([this] { ScrollByClient(0, 10); });
        case ID_SCROLL_TOP:
            return handle([this] { ScrollToPosition(CPoint(GetScrollPosition().x, 0)); });
        case ID_SCROLL_BOTTOM:
            return handle(
                [this] { ScrollToPosition(CPoint(GetScrollPosition().x, GetScrollLimit().y)); });
        default:
            return CScrollView::OnCmdMsg(id, call, update);
    }
}

BOOL CKorvelView::OnScrollBy(CSize size, BOOL doScroll) {
    const BOOL scrolled = CScrollView::OnScrollBy(size, doScroll);
    // Only a scroll that the base class reports as done marks the view as scrolled and moves the
    // noted middle.
    if (scrolled) {
        m_bScrolled = TRUE;
        NoteMiddle();
    }
    return scrolled;
}

void CKorvelView::NoteMiddle() {
    const CRect client = ClientRect();
    const CPoint position = GetScrollPosition();
    // In logical coordinates: a view scrolled to x = 300 with a client 800 wide has its middle at
    // 700.
    m_middle = CPoint(position.x + client.Width() / 2, position.y + client.Height() / 2);
}

// Bars that come and go change the client area, not the view's: only the whole area counts.
void CKorvelView::OnSize(UINT type, int cx, int cy) {
    CScrollView::OnSize(type, cx, cy);
    if (m_area == CSize(cx, cy)) {
        return;
    }
    // The new area is remembered even without a picture. The middle is deliberately not noted
    // again here: the worker must get the point from before the resize.
    m_area = CSize(cx, cy);
    const CKorvelDoc* document = GetDocument();
    if (document && document->ShowsPicture()) {
        PostThreadMessage(document->m_pDisplayThread->m_nThreadID, WM_DISPLAY_VIEW_SIZE, 0,
                          PackPoint(m_middle.x, m_middle.y));
    }
}

void CKorvelView::MeasureView(ViewMeasure& measure) const {
    // The area is the view's whole size, the client what is left of it beside the scroll bars; the
    // measure carries both.
    const CSize area = GetViewArea();
    const CRect client = ClientRect();
    const CPoint position = GetScrollPosition();
    measure.width = area.cx;
    measure.height = area.cy;
    measure.clientWidth = client.Width();
    measure.clientHeight = client.Height();
    measure.scrollX = position.x;
    measure.scrollY = position.y;
}

LRESULT CKorvelView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APPLY_SCROLL_GEOMETRY) {
        // In both messages lParam is a pointer to the sender's own struct, which must stay alive
        // until this call returns.
        const auto* geometry = reinterpret_cast<const ScrollGeometry*>(lParam);
        SetScrollSizes(MM_TEXT, CSize(geometry->totalWidth, geometry->totalHeight));
        // The sizes are set before the positions, since they decide how far a position can go. A
        // direction whose flag is off gets no new position.
        if (geometry->setHorizontal) {
            SetScrollPos(SB_HORZ, geometry->horizontal, TRUE);
        }
        if (geometry->setVertical) {
            SetScrollPos(SB_VERT, geometry->vertical, TRUE);
        }
        // The new frame's canvas covers the view again: its mode and zoom show at once.
        m_bScrolled = FALSE;
        // Comes after the positions are set, so that the middle is taken from the new geometry.
        NoteMiddle();
        return 0;
    }
    if (message == WM_MEASURE_VIEW) {
        MeasureView(*reinterpret_cast<ViewMeasure*>(lParam));
        return 1;
    }
    return CScrollView::WindowProc(message, wParam, lParam);
}
