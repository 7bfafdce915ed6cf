// A view that scrolls over a document larger than its window, in MM_TEXT: one logical unit
// is one device pixel of the screen, so on a screen with more than one device pixel per
// Qt pixel the view still measures, scrolls and paints pixel for pixel. Its paint hands
// OnDraw a paint DC whose viewport origin is minus the scroll position and whose clip box
// is the part to repaint; scrolling moves the pixels on the screen and repaints only the
// strip that the move exposes.
#pragma once

#include "platform/ui/FrameWnd.h"
#include "platform/ui/Wnd.h"

#include <QAbstractScrollArea>

class CDC;
class CDocument;

constexpr int MM_TEXT = 1;
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;

// Page and line sizes worked out from the total size.
inline constexpr SIZE sizeDefault = {0, 0};

class CScrollView : public QAbstractScrollArea, public CWnd {
  public:
    CScrollView();
    ~CScrollView() override;

    CDocument* GetDocument() const { return m_document; }
    void SetDocument(CDocument* document) { m_document = document; }

    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // After the window exists, before it is first shown; -1 fails the frame's creation.
    virtual int OnCreate();
    // Before the window goes.
    virtual void OnDestroy();
    // When the document is first shown: repaints the whole view.
    virtual void OnInitialUpdate();
    // When the document has changed: repaints the whole view.
    virtual void OnUpdate(CScrollView* sender, LPARAM hint);

    virtual void OnDraw(CDC* dc) = 0;
    // Runs before OnDraw with the paint DC at the window's own origin; TRUE when erased.
    virtual BOOL OnEraseBkgnd(CDC* dc);
    virtual void OnLButtonDblClk(UINT flags, CPoint point);
    // The left button and the mouse over the view, in client device pixels. While the button
    // is held the view has the mouse, wherever it goes.
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnMouseMove(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    // The wheel turned over the view, its scroll bars or the corner between them; point is
    // in the view's client coordinates, outside the client area over a bar. TRUE when the
    // wheel has been handled; the base scrolls.
    virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    // The scroll bars have moved the view by size device pixels. With doScroll the pixels
    // move on the screen; TRUE when the view has actually been scrolled.
    virtual BOOL OnScrollBy(CSize size, BOOL doScroll = TRUE);
    // The view's whole area, scroll bars included, has become cx × cy device pixels.
    virtual void OnSize(UINT type, int cx, int cy);

    void SetScrollSizes(int mapMode, SIZE total, const SIZE& page = sizeDefault,
                        const SIZE& line = sizeDefault);
    // Moves the scroll bar only; the view's pixels stay until it next paints.
    int SetScrollPos(int bar, int position, BOOL redraw = TRUE);
    int GetScrollPos(int bar) const;
    CPoint GetScrollPosition() const;
    // Moves the view as the scroll bars would, within their ranges: the pixels move on the
    // screen, the exposed strip is repainted, and OnScrollBy hears of it.
    void ScrollToPosition(POINT position);
    // The largest scroll positions.
    CPoint GetScrollLimit() const;
    CSize GetTotalSize() const { return m_total; }

    void Invalidate(BOOL erase = TRUE);
    // WM_PAINT from another thread's UpdateWindow repaints the marked part at once.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Device pixels per Qt pixel of the view's screen.
    qreal DevicePixelRatio() const;
    // The whole area, scroll bars included, in device pixels.
    CSize GetViewArea() const;

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // Hands the wheel to OnMouseWheel, whichever of the view's widgets it turned over.
    void TurnWheel(QWheelEvent* event, const QWidget* over);
    void UpdateBars();
    void Paint(const QRect& exposed);
    void MeasureClient();
    QRect DeviceToWidget(const RECT& rect) const;

    CDocument* m_document = nullptr;
    CSize m_total;
    CSize m_line;
    bool m_movingBars = false;
};
