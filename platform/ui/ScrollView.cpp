/*
 * Turns Qt's scroll-area events into calls of the view's virtual handlers, in device pixels. A
 * paint event goes through Paint to OnEraseBkgnd and OnDraw, a bar moved by the user through
 * scrollContentsBy to OnScrollBy, and wheel turns over the viewport, a bar or the corner meet in
 * TurnWheel. The scroll bars count device pixels too, so their values are the scroll position and
 * no second copy is kept. m_movingBars is set while SetScrollPos or UpdateBars changes the bars,
 * so that those changes do not come back as scrolling.
 */
#include "platform/ui/ScrollView.h"

#include "platform/ui/Document.h"
#include "platform/ui/PaintDC.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr UINT MK_MBUTTON = 0x0010;
constexpr UINT SIZE_RESTORED = 0;

// The held buttons and keys are or-ed together: the left button with Shift gives 0x0001 | 0x0004 =
// 0x0005. Qt leaves a button that is just being released out of buttons(), so OnLButtonUp is
// called without MK_LBUTTON.
UINT KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    UINT flags = 0;
    flags |= (buttons & Qt::LeftButton) ? MK_LBUTTON : 0;
    flags |= (buttons & Qt::RightButton) ? MK_RBUTTON : 0;
    flags |= (buttons & Qt::MiddleButton) ? MK_MBUTTON : 0;
    flags |= (modifiers & Qt::ShiftModifier) ? MK_SHIFT : 0;
    flags |= (modifiers & Qt::ControlModifier) ? MK_CONTROL : 0;
    return flags;
}

}  // namespace

CScrollView::CScrollView() {
    // Without a frame, contentsRect() is the view's whole area, which is what GetViewArea and
    // UpdateBars take it for.
    setFrameShape(QFrame::NoFrame);
    // Qt does not decide about the bars: UpdateBars switches each policy between always off and
    // always on.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view paints every pixel itself: its background in OnEraseBkgnd, the rest in OnDraw.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // A scroll bar would scroll on its own; the view's wheel handler decides instead.
    horizontalScrollBar()->installEventFilter(this);
    verticalScrollBar()->installEventFilter(this);
}

CScrollView::~CScrollView() {
    // The document is held by a bare pointer, so it must outlive the view unless
    // SetDocument(nullptr) came first.
    if (m_document) {
        m_document->RemoveView(this);
    }
}

BOOL CScrollView::PreCreateWindow(CREATESTRUCT&) {
    return TRUE;
}

int CScrollView::OnCreate() {
    CREATESTRUCT cs;
    if (!PreCreateWindow(cs)) {
        return -1;
    }
    MeasureClient();
    return 0;
}

void CScrollView::OnDestroy() {}

void CScrollView::OnInitialUpdate() {
    // Goes through the virtual OnUpdate, so a view that overrides only that one gets its first
    // update here, with no sender and a hint of 0.
    OnUpdate(nullptr, 0);
}

void CScrollView::OnUpdate(CScrollView*, LPARAM) {
    Invalidate(TRUE);
}

// Nothing is erased here, and Qt does not clear the viewport either, so a view that keeps this
// version must cover the whole clip box in OnDraw.
BOOL CScrollView::OnEraseBkgnd(CDC*) {
    return FALSE;
}

void CScrollView::OnLButtonDblClk(UINT, CPoint) {}

void CScrollView::OnLButtonDown(UINT, CPoint) {}

void CScrollView::OnMouseMove(UINT, CPoint) {}

void CScrollView::OnLButtonUp(UINT, CPoint) {}

BOOL CScrollView::OnMouseWheel(UINT, short delta, CPoint) {
    QScrollBar* bar =
        verticalScrollBar()->isVisible() ? verticalScrollBar() : horizontalScrollBar();
    // A notch is 120 and moves three lines: with a single step of 20, a delta of 120 lowers the
    // value by 60. Multiplying before dividing keeps part of a notch: a delta of 30 with a step of
    // 10 gives 900 / 120 = 7. setValue keeps to the range and leads on to OnScrollBy through
    // scrollContentsBy.
    bar->setValue(bar->value() - delta * bar->singleStep() * 3 / 120);
    return TRUE;
}

// A positive size means the position grew, so the pixels move the other way. At a ratio of 1.5 a
// size.cy of 30 is a move of -20 Qt pixels, while 31 is no whole number and repaints the viewport.
// With doScroll FALSE nothing moves and only the answer counts.
BOOL CScrollView::OnScrollBy(CSize size, BOOL doScroll) {
    if (size.cx == 0 && size.cy == 0) {
        return FALSE;
    }
    if (doScroll) {
        const qreal ratio = DevicePixelRatio();
        const qreal dx = -size.cx / ratio;
        const qreal dy = -size.cy / ratio;
        // Qt moves whole Qt pixels; a move that is not one is repainted instead.
        if (dx == std::trunc(dx) && dy == std::trunc(dy)) {
            viewport()->scroll(static_cast<int>(dx), static_cast<int>(dy));
        } else {
            viewport()->update();
        }
    }
    return TRUE;
}

void CScrollView::OnSize(UINT, int, int) {}

CSize CScrollView::GetViewArea() const {
    const qreal ratio = DevicePixelRatio();
    return {static_cast<LONG>(std::lround(contentsRect().width() * ratio)),
            static_cast<LONG>(std::lround(contentsRect().height() * ratio))};
}

// The map mode and the page size are not used: UpdateBars takes the client size as the page. A
// line size of 0 or less becomes a hundredth of the total, at least 1, so a total height of 2500
// gives lines of 25.
void CScrollView::SetScrollSizes(int, SIZE total, const SIZE&, const SIZE& line) {
    m_total = CSize(std::max<LONG>(total.cx, 0), std::max<LONG>(total.cy, 0));
    m_line = CSize(line.cx > 0 ? line.cx : std::max<LONG>(m_total.cx / 100, 1),
                   line.cy > 0 ? line.cy : std::max<LONG>(m_total.cy / 100, 1));
    UpdateBars();
}

int CScrollView::SetScrollPos(int bar, int position, BOOL) {
    QScrollBar* scrollBar = bar == SB_HORZ ? horizontalScrollBar() : verticalScrollBar();
    const int previous = scrollBar->value();
    // With the flag set, scrollContentsBy returns at once: no pixels move and OnScrollBy is not
    // called. The bar itself still limits the position to its range.
    m_movingBars = true;
    scrollBar->setValue(position);
    m_movingBars = false;
    return previous;
}

int CScrollView::GetScrollPos(int bar) const {
    return (bar == SB_HORZ ? horizontalScrollBar() : verticalScrollBar())->value();
}

CPoint CScrollView::GetScrollPosition() const {
    return {GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT)};
}

void CScrollView::ScrollToPosition(POINT position) {
    // Each bar reports its own change, so a diagonal move reaches OnScrollBy twice, first across
    // and then down. A bar whose value stays the same reports nothing.
    horizontalScrollBar()->setValue(position.x);
    verticalScrollBar()->setValue(position.y);
}

CPoint CScrollView::GetScrollLimit() const {
    return {horizontalScrollBar()->maximum(), verticalScrollBar()->maximum()};
}

void CScrollView::Invalidate(BOOL) {
    viewport()->update();
}

qreal CScrollView::DevicePixelRatio() const {
    return viewport()->devicePixelRatioF();
}

QRect CScrollView::DeviceToWidget(const RECT& rect) const {
    const qreal ratio = DevicePixelRatio();
    // Rounded outwards so that no marked device pixel is left out: at a ratio of 2, device columns
    // 3 to 5 are 1.5 to 2.5 and become Qt columns 1 to 3.
    return QRectF(QPointF(rect.left / ratio, rect.top / ratio),
                  QPointF(rect.right / ratio, rect.bottom / ratio))
        .toAlignedRect();
}

LRESULT CScrollView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        const CRect marked = TakeInvalidRect();
        if (!marked.IsRectEmpty()) {
            // repaint() paints before it returns, unlike the update() that Invalidate uses.
            viewport()->repaint(DeviceToWidget(marked));
        }
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// Records the viewport, which leaves out the bars, as the client rectangle in device pixels; it
// has to run again whenever the viewport's size may have changed.
void CScrollView::MeasureClient() {
    const qreal ratio = DevicePixelRatio();
    const QSize size = viewport()->size();
    SetClientRect(CRect(0, 0, static_cast<LONG>(std::lround(size.width() * ratio)),
                        static_cast<LONG>(std::lround(size.height() * ratio))));
}

void CScrollView::UpdateBars() {
    // Changing a policy below can resize the viewport, and viewportEvent then calls back into this
    // method; the flag ends that inner call.
    if (m_movingBars) {
        return;
    }
    m_movingBars = true;
    // As a scroll view decides: a bar is needed when the total does not fit the window, and
    // a bar that is needed takes room from the other direction.
    const qreal ratio = DevicePixelRatio();
    // Measured from the whole area and not from the viewport, so the outcome does not depend on
    // which bars are showing now.
    const LONG fullWidth = std::lround(contentsRect().width() * ratio);
    const LONG fullHeight = std::lround(contentsRect().height() * ratio);
    const LONG barWidth = std::lround(verticalScrollBar()->sizeHint().width() * ratio);
    const LONG barHeight = std::lround(horizontalScrollBar()->sizeHint().height() * ratio);
    bool horizontal = m_total.cx > fullWidth;
    bool vertical = m_total.cy > fullHeight;
    if (horizontal && !vertical) {
        vertical = m_total.cy > fullHeight - barHeight;
    }
    // For example, a total of 790 × 700 in an area of 800 × 600 with bars 16 wide: 700 > 600 needs
    // the vertical bar, which leaves 784 columns, and 790 > 784 then needs the horizontal one too.
    if (vertical && !horizontal) {
        horizontal = m_total.cx > fullWidth - barWidth;
    }
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const LONG clientWidth = fullWidth - (vertical ? barWidth : 0);
    const LONG clientHeight = fullHeight - (horizontal ? barHeight : 0);
    // The range ends where the last pixel of the total meets the client's edge. In the example the
    // client is 784 × 584, so the ranges end at 6 and 116. A shrinking range can pull a bar's
    // value down; with the flag set, OnScrollBy does not hear of it.
    horizontalScrollBar()->setRange(0, std::max<LONG>(m_total.cx - clientWidth, 0));
    horizontalScrollBar()->setPageStep(std::max<LONG>(clientWidth, 1));
    horizontalScrollBar()->setSingleStep(m_line.cx);
    verticalScrollBar()->setRange(0, std::max<LONG>(m_total.cy - clientHeight, 0));
    verticalScrollBar()->setPageStep(std::max<LONG>(clientHeight, 1));
    verticalScrollBar()->setSingleStep(m_line.cy);
    m_movingBars = false;
    MeasureClient();
}

bool CScrollView::viewportEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::Paint:
            Paint(static_cast<QPaintEvent*>(event)->rect());
            return true;
        case QEvent::Resize:
            MeasureClient();
            UpdateBars();
            return QAbstractScrollArea::viewportEvent(event);
        default:
            return QAbstractScrollArea::viewportEvent(event);
    }
}

void CScrollView::scrollContentsBy(int dx, int dy) {
    if (m_movingBars) {
        // The bars were moved by the program, not by the user: no scroll took place.
        return;
    }
    // Qt passes the old value minus the new one: a bar going from 100 to 130 gives dy = -30, and
    // OnScrollBy gets 30. The bar already holds the new value by then.
    OnScrollBy(CSize(-dx, -dy), TRUE);
}

bool CScrollView::event(QEvent* event) {
    // The corner between the bars has no widget of its own that would take the wheel.
    if (event->type() == QEvent::Wheel) {
        TurnWheel(static_cast<QWheelEvent*>(event), this);
        return true;
    }
    if (event->type() == QEvent::Resize) {
        // The base lays out the viewport and the bars first, so OnSize finds them in their new
        // places.
        const bool handled = QAbstractScrollArea::event(event);
        const CSize area = GetViewArea();
        OnSize(SIZE_RESTORED, area.cx, area.cy);
        return handled;
    }
    return QAbstractScrollArea::event(event);
}

bool CScrollView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel &&
        (watched == horizontalScrollBar() || watched == verticalScrollBar())) {
        TurnWheel(static_cast<QWheelEvent*>(event), static_cast<QWidget*>(watched));
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void CScrollView::wheelEvent(QWheelEvent* event) {
    TurnWheel(event, viewport());
}

void CScrollView::TurnWheel(QWheelEvent* event, const QWidget* over) {
    // Accepted even when the turn is then dropped, so that it does not go on to a parent widget.
    event->accept();
    const QPoint angle = event->angleDelta();
    // A sideways turn (a tilt wheel, a touchpad) is not the wheel.
    if (angle.y() == 0 && angle.x() != 0) {
        return;
    }
    // The position is relative to the widget the wheel turned over; going through global
    // coordinates makes it relative to the viewport before it is scaled to device pixels.
    const QPointF at =
        viewport()->mapFromGlobal(over->mapToGlobal(event->position())) * DevicePixelRatio();
    OnMouseWheel(KeyFlags(event->buttons(), event->modifiers()), static_cast<short>(angle.y()),
                 CPoint(static_cast<LONG>(at.x()), static_cast<LONG>(at.y())));
}

void CScrollView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    const QPointF at = event->position() * DevicePixelRatio();
    OnLButtonDblClk(KeyFlags(event->buttons(), event->modifiers()),
                    CPoint(static_cast<LONG>(at.x()), static_cast<LONG>(at.y())));
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void CScrollView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPointF at = event->position() * DevicePixelRatio();
    OnLButtonDown(KeyFlags(event->buttons(), event->modifiers()),
                  CPoint(static_cast<LONG>(at.x()), static_cast<LONG>(at.y())));
}

void CScrollView::mouseMoveEvent(QMouseEvent* event) {
    // While a button is held the pointer can leave the viewport to the left or top. floor keeps
    // such positions negative, -0.5 becoming -1, where a plain cast would give 0, a point inside.
    const QPointF at = event->position() * DevicePixelRatio();
    OnMouseMove(
        KeyFlags(event->buttons(), event->modifiers()),
        CPoint(static_cast<LONG>(std::floor(at.x())), static_cast<LONG>(std::floor(at.y()))));
}

void CScrollView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    const QPointF at = event->position() * DevicePixelRatio();
    OnLButtonUp(
        KeyFlags(event->buttons(), event->modifiers()),
        CPoint(static_cast<LONG>(std::floor(at.x())), static_cast<LONG>(std::floor(at.y()))));
}

void CScrollView::Paint(const QRect& exposed) {
    QPainter painter(viewport());
    const qreal ratio = DevicePixelRatio();
    // From here on one painter unit is one device pixel.
    painter.scale(1 / ratio, 1 / ratio);
    const QRect device =
        QRectF(QPointF(exposed.topLeft()) * ratio, QSizeF(exposed.size()) * ratio).toAlignedRect();
    // QRect's right() and bottom() name the last pixel, CRect's edges lie one past it, hence the +
    // 1.
    CPaintDC dc(painter,
                CRect(device.left(), device.top(), device.right() + 1, device.bottom() + 1));
    // Called before the origin is moved, so the background is drawn in window coordinates; the
    // result is not looked at and OnDraw runs either way.
    OnEraseBkgnd(&dc);
    const CPoint position = GetScrollPosition();
    // With a vertical position of 300 the origin is -300, which puts the document's row 300 on the
    // window's top row.
    dc.SetViewportOrg(-position.x, -position.y);
    OnDraw(&dc);
}
