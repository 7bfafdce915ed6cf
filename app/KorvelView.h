// The view that shows the picture: it owns the two memory DCs that the display worker
// renders into, copies them to the screen when it paints, turns wheel turns into zoom
// steps, and notes when it has been scrolled so that its paints fetch the exposed part
// through the region render.
#pragma once

#include "display/ViewRequests.h"
#include "document/PictureView.h"
#include "platform/gdi/DC.h"
#include "platform/ui/ScrollView.h"

class CKorvelDoc;

class CKorvelView : public CScrollView, public CPictureView {
  public:
    CKorvelDoc* GetDocument() const;

    int OnCreate() override;
    void OnDestroy() override;
    void OnInitialUpdate() override;
    void OnDraw(CDC* dc) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    // A left-button drag pans the picture, through the scroll bars' own road.
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    BOOL OnCmdMsg(UINT id, CommandCall call, CCmdUI* update) override;
    BOOL OnScrollBy(CSize size, BOOL doScroll = TRUE) override;
    void OnSize(UINT type, int cx, int cy) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void ResetScrollSizes() override;
    HDC CanvasDC() override { return m_canvasDC.GetSafeHdc(); }
    HDC RegionDC() override { return m_regionDC.GetSafeHdc(); }

    CDC m_canvasDC;
    CDC m_regionDC;
    BOOL m_bScrolled = FALSE;

  private:
    void MeasureView(ViewMeasure& measure) const;
    void NoteMiddle();
    bool HasPicture() const;
    void PostToWorker(UINT message, WPARAM wParam, LPARAM lParam) const;
    // Scrolls by a part of the client area: a tenth for a line, the whole for a page.
    void ScrollByClient(int tenthsAcross, int tenthsDown);
    // Right and Left: the picture beside this one while this one fits across, else a scroll.
    void GoAcross(bool right);

    // From the profile: a wheel turned away from the user zooms in instead of out.
    bool m_wheelAwayZoomsIn = false;
    bool m_dragging = false;
    CPoint m_dragFrom;
    CPoint m_dragScroll;
    // The logical point at the middle of the client area, as the user last saw it: a resize
    // keeps it there, though the scroll bars may already have moved with the new size.
    CPoint m_middle;
    CSize m_area;
};
