/*
 * Drives the viewer's zoom, rescale modes and scrolling with wheel events, menu commands and
 * scroll bars, then checks what the view shows. The fixtures build on each other: one opens a 1600
 * by 1200 picture and keeps its fit divisor, the next enlarges it past the view so that the bars
 * can move. The zoom itself is done by a worker, so a zoom test sends its input, waits for the
 * text it worked out with ZoomStep, and then compares images, positions or the scrolled mark.
 */
#include "ViewerFixture.h"

#include "app/ZoomText.h"
#include "display/DisplayThread.h"
#include "display/RescaleModes.h"
#include "display/Zoom.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PaintDC.h"
#include "res/resource.h"

#include <QPainter>

#include <QScrollBar>

namespace {

class ViewerZoom : public ViewerFixture {
  protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        OpenThroughDialog(SaveDetailedPicture("detail.bmp", 1600, 1200));
        // The expected zooms are counted from this divisor, which belongs to the picture just
        // opened, so it is read last.
        fit = Worker().fitDivisor;
    }

    // The divisor that `steps` wheel steps from `from` give, one step at a time as the worker
    // takes them: out when steps > 0, in when steps < 0.
    float Stepped(float from, int steps) const {
        // Counts toward zero from either side: -5 takes five steps in, and 0 returns from
        // unchanged. Each result feeds the next ZoomStep, so a chain follows the order of the
        // input.
        for (; steps != 0; steps += steps > 0 ? -1 : 1) {
            from = ZoomStep(from, steps > 0, fit, 1600, 1200).value();
        }
        return from;
    }

    void Wheel(int delta) {
        // In Qt's units 120 is one notch of an ordinary wheel. sendEvent delivers the event before
        // it returns, but the zoom it asks for may finish later, so callers wait for the zoom
        // text.
        QWheelEvent wheel(QPointF(40, 40), view->viewport()->mapToGlobal(QPointF(40, 40)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &wheel);
    }

    float fit = 1;
};

TEST_F(ViewerZoom, TheWheelAwayZoomsOutAndTowardZoomsInWithoutScrolling) {
    Wheel(120);
    EXPECT_TRUE(WaitForZoomText(ZoomText(Stepped(fit, 1))));
    for (int step = 0; step < 5; ++step) {
        Wheel(-120);
    }
    // Worked out as one step out and then five in, not shortened to four in, so it holds even
    // where a step in does not exactly undo a step out.
    EXPECT_TRUE(WaitForZoomText(ZoomText(Stepped(Stepped(fit, 1), -5))));
    EXPECT_FALSE(view->m_bScrolled);
    // The picture is now larger than the view, and the view shows the frame's canvas.
    EXPECT_TRUE(view->verticalScrollBar()->isVisible());
    EXPECT_EQ(ViewImage(), CanvasImage());
}

TEST_F(ViewerZoom, FitImageGoesBackToTheFitZoom) {
    Wheel(-120);
    ASSERT_TRUE(WaitForZoomText(ZoomText(Stepped(fit, -1))));
    Choose(ID_VIEW_FIT_IMAGE);
    EXPECT_TRUE(WaitForZoomText(ZoomText(fit)));
}

TEST_F(ViewerZoom, NearestDrawsDifferentlyFromAreaLinear) {
    // Taken before the mode changes, because the wait below ends once the view differs from this
    // image.
    const QImage areaLinear = ViewImage();
    Choose(FindRescaleMode(RescaleMode::kNearest)->commandId);
    ASSERT_TRUE(WaitUntil([&] { return ViewImage() != areaLinear; }));
    EXPECT_EQ(ViewImage(), CanvasImage());
    EXPECT_EQ(PaneText(1), ZoomText(fit));
}

// The command numbers do not follow the menu order (positions 0, 1 and 2 have 32790, 32789 and
// 32784), so each row states both. The worker's value is the position plus one.
struct ModeRow {
    const char* name;
    const char* text;
    UINT command;
    int position;  // in View > Rescale mode
    int value;     // posted to the worker
};

class ViewerRescaleMode : public ViewerZoom, public testing::WithParamInterface<ModeRow> {};

TEST_P(ViewerRescaleMode, MovesTheOneCheckMarkToItsItemAndRendersAgainAtTheSameZoom) {
    EXPECT_EQ(MenuItem(GetParam().command)->text().toStdString(), GetParam().text);
    Choose(GetParam().command);
    EXPECT_TRUE(RescaleItemState(GetParam().position) & MF_CHECKED);
    EXPECT_EQ(CheckedRescaleItems(), 1);
    // The mode reaches the worker as a posted value, so its state can be read only after the
    // thread has caught up.
    WaitForThreadIdleHandlingSentMessages(*doc->m_pDisplayThread);
    EXPECT_EQ(doc->m_pDisplayThread->State().rescaleMode,
              static_cast<RescaleMode>(GetParam().value));
    const QImage shown = ViewImage();
    EXPECT_EQ(shown, CanvasImage());
    // Two blank grey canvases would also have compared equal above; this rules them out.
    EXPECT_FALSE(IsFlat(shown, kGrey));
    EXPECT_EQ(PaneText(1), ZoomText(fit));
}

INSTANTIATE_TEST_SUITE_P(Modes, ViewerRescaleMode,
                         testing::Values(ModeRow{"AreaLinear", "&AreaLinear", 32790, 0, 1},
                                         ModeRow{"Areamap", "A&reamap", 32789, 1, 2},
                                         ModeRow{"Nearest", "&Nearest", 32784, 2, 3},
                                         ModeRow{"Lowpass", "&Lowpass", 32783, 3, 4},
                                         ModeRow{"Linear", "L&inear", 32785, 4, 5},
                                         ModeRow{"NoFilter", "No &filter", 32782, 5, 6},
                                         ModeRow{"Pnm", "&PNM", 32786, 6, 7},
                                         ModeRow{"Bilinear", "&Bilinear", 32787, 7, 8},
                                         ModeRow{"Box", "B&ox", 32788, 8, 9}),
                         [](const testing::TestParamInfo<ModeRow>& info) {
                             return info.param.name;
                         });

class ViewerScroll : public ViewerZoom {
  protected:
    void SetUp() override {
        ViewerZoom::SetUp();
        // Enlarged beyond the view in both directions, around its middle.
        for (int step = 0; step < 14; ++step) {
            Choose(ID_VIEW_ZOOM_IN);
        }
        // The menu's zoom in is expected to take the same steps as the wheel, so Stepped serves
        // for both. If an ASSERT here fails, the test body does not run.
        divisor = Stepped(fit, -14);
        ASSERT_TRUE(WaitForZoomText(ZoomText(divisor)));
        ASSERT_TRUE(view->verticalScrollBar()->isVisible());
    }

    float divisor = 1;
};

TEST_F(ViewerScroll, MovesThePixelsAndRendersOnlyTheExposedStrip) {
    const QImage before = ScreenImage();
    const int rows = 30;
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(bar->value() + rows);
    EXPECT_TRUE(view->m_bScrolled);
    // Lets the event loop run, so that the view is repainted before the second grab.
    QTest::qWait(30);
    const QImage after = ScreenImage();

    // What was on the screen has moved up; the strip below is the region render's.
    const int height = before.height();
    // With a height of 400, rows 0 to 369 must now show what rows 30 to 399 showed before.
    EXPECT_EQ(after.copy(0, 0, after.width(), height - rows),
              before.copy(0, rows, before.width(), height - rows));
    const CPoint position = view->GetScrollPosition();
    // Counted from the scroll position, not from the top of the view: scrolled to y = 200 with a
    // height of 400, the strip runs from 570 up to 600.
    CRect strip(position.x, position.y + height - rows, position.x + after.width(),
                position.y + height);
    QImage rendered(strip.Width(), strip.Height(), QImage::Format_RGB32);
    {
        QPainter painter(&rendered);
        CPaintDC dc(painter, CRect(0, 0, strip.Width(), strip.Height()));
        CSingleLock lock(doc->m_pDisplayThread->RenderLock());
        doc->m_pDisplayThread->RenderRegion(strip);
        // The region DC holds the strip at its own origin, wherever the strip lies in the picture.
        dc.BitBlt(0, 0, strip.Width(), strip.Height(), &view->m_regionDC, 0, 0, SRCCOPY);
    }
    EXPECT_EQ(after.copy(0, height - rows, after.width(), rows), rendered);
}

TEST_F(ViewerScroll, TheWheelClearsTheScrolledMark) {
    QScrollBar* bar = view->horizontalScrollBar();
    // The picture was enlarged around its middle, so the bar has room to go back. At its minimum,
    // setValue would change nothing and there would be no scrolling to mark.
    bar->setValue(bar->value() - 10);
    ASSERT_TRUE(view->m_bScrolled);
    Wheel(120);
    ASSERT_TRUE(WaitForZoomText(ZoomText(Stepped(divisor, 1))));
    EXPECT_FALSE(view->m_bScrolled);
}

struct BarWheelRow {
    const char* name;
    bool vertical;
    int delta;
    int steps;  // out when > 0
};

class ViewerWheelOverBar : public ViewerScroll, public testing::WithParamInterface<BarWheelRow> {};

TEST_P(ViewerWheelOverBar, ZoomsAndLeavesTheScrollPositionToTheZoom) {
    const BarWheelRow& row = GetParam();
    QScrollBar* bar = row.vertical ? view->verticalScrollBar() : view->horizontalScrollBar();
    const CPoint before = view->GetScrollPosition();
    const QPointF at = bar->rect().center();
    QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, row.delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent to the bar itself, which in Qt would by default scroll on a wheel event. The position
    // is compared straight afterwards, before the wait for the new zoom.
    QCoreApplication::sendEvent(bar, &wheel);
    EXPECT_EQ(view->GetScrollPosition(), before);

    EXPECT_TRUE(WaitForZoomText(ZoomText(Stepped(divisor, row.steps))));
    EXPECT_FALSE(view->m_bScrolled);
    const CSize total = view->GetTotalSize();
    const CSize client = ClientSize();
    // The zoomed picture is centred again, with halves rounded up: a total of 1201 in a client
    // width of 800 gives 402 / 2 = 201.
    EXPECT_EQ(view->GetScrollPos(SB_HORZ), (total.cx + 1 - client.cx) / 2);
    EXPECT_EQ(view->GetScrollPos(SB_VERT), (total.cy + 1 - client.cy) / 2);
    EXPECT_EQ(ViewImage(), CanvasImage());
}

INSTANTIATE_TEST_SUITE_P(Bars, ViewerWheelOverBar,
                         testing::Values(BarWheelRow{"InOverTheVerticalBar", true, -120, -1},
                                         BarWheelRow{"OutOverTheHorizontalBar", false, 120, 1}),
                         [](const testing::TestParamInfo<BarWheelRow>& info) {
                             return info.param.name;
                         });

// Neither this test nor its SetUp moves a bar directly, so a mark found here could come only from
// the program's own changes of position.
TEST_F(ViewerScroll, ScrollPositionsSetByTheWorkerDoNotCountAsScrolling) {
    Choose(ID_VIEW_FIT_IMAGE);
    EXPECT_TRUE(WaitForZoomText(ZoomText(fit)));
    EXPECT_FALSE(view->m_bScrolled);
}

}  // namespace
