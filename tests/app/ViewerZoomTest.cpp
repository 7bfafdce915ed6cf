#include "ViewerFixture.h"

#include "app/ZoomText.h"
#include "display/DisplayThread.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PaintDC.h"
#include "res/resource.h"

#include <QPainter>

#include <QScrollBar>

namespace {

constexpr float kOut = 1.1f;
constexpr float kIn = 0.9090909f;

class ViewerZoom : public ViewerFixture {
  protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        OpenThroughDialog(SaveDetailedPicture("detail.bmp", 1600, 1200));
        fit = FitDivisor(1600, 1200);
    }

    void Wheel(int delta) {
        QWheelEvent wheel(QPointF(40, 40), view->viewport()->mapToGlobal(QPointF(40, 40)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &wheel);
    }

    float fit = 1;
};

TEST_F(ViewerZoom, TheWheelAwayZoomsOutAndTowardZoomsInWithoutScrolling) {
    Wheel(120);
    EXPECT_TRUE(WaitForZoomText(ZoomText(fit * kOut)));
    for (int step = 0; step < 5; ++step) {
        Wheel(-120);
    }
    EXPECT_TRUE(WaitForZoomText(ZoomText(fit * kOut * kIn * kIn * kIn * kIn * kIn)));
    EXPECT_FALSE(view->m_bScrolled);
    // The picture is now larger than the view, and the view shows the frame's canvas.
    EXPECT_TRUE(view->verticalScrollBar()->isVisible());
    EXPECT_EQ(ViewImage(), CanvasImage());
}

TEST_F(ViewerZoom, FitImageGoesBackToTheFitZoom) {
    Wheel(-120);
    ASSERT_TRUE(WaitForZoomText(ZoomText(fit * kIn)));
    Choose(ID_VIEW_FIT_IMAGE);
    EXPECT_TRUE(WaitForZoomText(ZoomText(fit)));
}

TEST_F(ViewerZoom, NearestDrawsDifferentlyFromAreaLinear) {
    const QImage areaLinear = ViewImage();
    Choose(ID_RESCALE_NEAREST);
    ASSERT_TRUE(WaitUntil([&] { return ViewImage() != areaLinear; }));
    EXPECT_EQ(ViewImage(), CanvasImage());
    EXPECT_EQ(PaneText(1), ZoomText(fit));
}

struct ModeRow {
    const char* name;
    UINT command;
    int position;
};

class ViewerRescaleMode : public ViewerZoom, public testing::WithParamInterface<ModeRow> {};

TEST_P(ViewerRescaleMode, MovesTheOneCheckMarkToItsItemAndRendersAgainAtTheSameZoom) {
    Choose(GetParam().command);
    EXPECT_TRUE(RescaleItemState(GetParam().position) & MF_CHECKED);
    EXPECT_EQ(CheckedRescaleItems(), 1);
    WaitForThreadIdleHandlingSentMessages(*doc->m_pDisplayThread);
    const QImage shown = ViewImage();
    EXPECT_EQ(shown, CanvasImage());
    EXPECT_FALSE(IsFlat(shown, kGrey));
    EXPECT_EQ(PaneText(1), ZoomText(fit));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ViewerRescaleMode,
    testing::Values(ModeRow{"AreaLinear", ID_RESCALE_AREA_LINEAR, 0},
                    ModeRow{"Areamap", ID_RESCALE_AREAMAP, 1},
                    ModeRow{"Nearest", ID_RESCALE_NEAREST, 2},
                    ModeRow{"Lowpass", ID_RESCALE_LOWPASS, 3},
                    ModeRow{"Linear", ID_RESCALE_LINEAR, 4},
                    ModeRow{"NoFilter", ID_RESCALE_NO_FILTER, 5}, ModeRow{"Pnm", ID_RESCALE_PNM, 6},
                    ModeRow{"Bilinear", ID_RESCALE_BILINEAR, 7}, ModeRow{"Box", ID_RESCALE_BOX, 8}),
    [](const testing::TestParamInfo<ModeRow>& info) { return info.param.name; });

class ViewerScroll : public ViewerZoom {
  protected:
    void SetUp() override {
        ViewerZoom::SetUp();
        // Enlarged beyond the view in both directions, around its middle.
        for (int step = 0; step < 14; ++step) {
            Choose(ID_VIEW_ZOOM_IN);
        }
        divisor = fit;
        for (int step = 0; step < 14; ++step) {
            divisor *= kIn;
        }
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
    QTest::qWait(30);
    const QImage after = ScreenImage();

    // What was on the screen has moved up; the strip below is the region render's.
    const int height = before.height();
    EXPECT_EQ(after.copy(0, 0, after.width(), height - rows),
              before.copy(0, rows, before.width(), height - rows));
    const CPoint position = view->GetScrollPosition();
    CRect strip(position.x, position.y + height - rows, position.x + after.width(),
                position.y + height);
    QImage rendered(strip.Width(), strip.Height(), QImage::Format_RGB32);
    {
        QPainter painter(&rendered);
        CPaintDC dc(painter, CRect(0, 0, strip.Width(), strip.Height()));
        CSingleLock lock(doc->m_pDisplayThread->RenderLock());
        doc->m_pDisplayThread->RenderRegion(strip);
        dc.BitBlt(0, 0, strip.Width(), strip.Height(), &view->m_regionDC, 0, 0, SRCCOPY);
    }
    EXPECT_EQ(after.copy(0, height - rows, after.width(), rows), rendered);
}

TEST_F(ViewerScroll, TheWheelClearsTheScrolledMark) {
    QScrollBar* bar = view->horizontalScrollBar();
    bar->setValue(bar->value() - 10);
    ASSERT_TRUE(view->m_bScrolled);
    Wheel(120);
    ASSERT_TRUE(WaitForZoomText(ZoomText(divisor * kOut)));
    EXPECT_FALSE(view->m_bScrolled);
}

struct BarWheelRow {
    const char* name;
    bool vertical;
    int delta;
    float factor;
};

class ViewerWheelOverBar : public ViewerScroll, public testing::WithParamInterface<BarWheelRow> {};

TEST_P(ViewerWheelOverBar, ZoomsAndLeavesTheScrollPositionToTheZoom) {
    const BarWheelRow& row = GetParam();
    QScrollBar* bar = row.vertical ? view->verticalScrollBar() : view->horizontalScrollBar();
    const CPoint before = view->GetScrollPosition();
    const QPointF at = bar->rect().center();
    QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, row.delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(bar, &wheel);
    EXPECT_EQ(view->GetScrollPosition(), before);

    EXPECT_TRUE(WaitForZoomText(ZoomText(divisor * row.factor)));
    EXPECT_FALSE(view->m_bScrolled);
    const CSize total = view->GetTotalSize();
    const CSize client = ClientSize();
    EXPECT_EQ(view->GetScrollPos(SB_HORZ), (total.cx + 1 - client.cx) / 2);
    EXPECT_EQ(view->GetScrollPos(SB_VERT), (total.cy + 1 - client.cy) / 2);
    EXPECT_EQ(ViewImage(), CanvasImage());
}

INSTANTIATE_TEST_SUITE_P(Bars, ViewerWheelOverBar,
                         testing::Values(BarWheelRow{"InOverTheVerticalBar", true, -120, kIn},
                                         BarWheelRow{"OutOverTheHorizontalBar", false, 120, kOut}),
                         [](const testing::TestParamInfo<BarWheelRow>& info) {
                             return info.param.name;
                         });

TEST_F(ViewerScroll, ScrollPositionsSetByTheWorkerDoNotCountAsScrolling) {
    Choose(ID_VIEW_FIT_IMAGE);
    EXPECT_TRUE(WaitForZoomText(ZoomText(fit)));
    EXPECT_FALSE(view->m_bScrolled);
}

}  // namespace
