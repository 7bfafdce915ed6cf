// The everyday hands on the picture: the wheel around the cursor.
#include "ViewerFixture.h"

#include "app/ZoomText.h"
#include "display/DisplayThread.h"
#include "display/Zoom.h"
#include "res/resource.h"

#include <QFile>
#include <QScrollBar>
#include <QSettings>

#include <cmath>

namespace {

class ViewerHands : public ViewerFixture {
  protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        OpenThroughDialog(SaveDetailedPicture("detail.bmp", 1600, 1200));
        fit = FitDivisor(1600, 1200);
    }

    void Wheel(QPoint at, int delta) {
        QWheelEvent wheel(at, view->viewport()->mapToGlobal(QPointF(at)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &wheel);
    }

    DisplayState Settled() {
        WaitForThreadIdleHandlingSentMessages(*doc->m_pDisplayThread);
        QTest::qWait(20);
        return doc->m_pDisplayThread->State();
    }

    // Zoomed in around the middle until the picture is larger than the view both ways.
    void Enlarge(int steps) {
        for (int step = 0; step < steps; ++step) {
            PostThreadMessage(doc->m_pDisplayThread->m_nThreadID, WM_DISPLAY_ZOOM, 0, 0);
        }
        Settled();
        ASSERT_TRUE(view->horizontalScrollBar()->isVisible());
        ASSERT_TRUE(view->verticalScrollBar()->isVisible());
    }

    float fit = 1;
};

struct CursorRow {
    const char* name;
    int steps;        // key steps in before the wheel
    CPoint scrollTo;  // then the view is scrolled there
    QPoint cursor;    // and the wheel turns here
    int delta;
};

class ViewerWheelAtCursor : public ViewerHands, public testing::WithParamInterface<CursorRow> {};

// The picture point under the cursor is still under it after the step, within a pixel, as far
// as the scroll range allows.
TEST_P(ViewerWheelAtCursor, KeepsThePicturePointUnderTheCursor) {
    const CursorRow& row = GetParam();
    Enlarge(row.steps);
    view->ScrollToPosition(row.scrollTo);
    const CPoint before = view->GetScrollPosition();
    const DisplayState old = Settled();
    const double across = (before.x + row.cursor.x() + 0.5) / old.scaledWidth;
    const double down = (before.y + row.cursor.y() + 0.5) / old.scaledHeight;

    Wheel(row.cursor, row.delta);
    ASSERT_TRUE(WaitForZoomText(
        ZoomText(old.zoomDivisor * (row.delta > 0 ? kZoomOutFactor : kZoomInFactor))));
    const DisplayState now = Settled();
    const CPoint after = view->GetScrollPosition();
    const CPoint limit = view->GetScrollLimit();
    const double wantX = across * now.scaledWidth - row.cursor.x() - 0.5;
    const double wantY = down * now.scaledHeight - row.cursor.y() - 0.5;
    EXPECT_LE(std::abs(after.x - std::clamp(wantX, 0.0, double(limit.x))), 1.0);
    EXPECT_LE(std::abs(after.y - std::clamp(wantY, 0.0, double(limit.y))), 1.0);
    EXPECT_FALSE(view->m_bScrolled);
    EXPECT_EQ(ViewImage(), CanvasImage());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ViewerWheelAtCursor,
    testing::Values(CursorRow{"InAtTheTopLeftCorner", 8, {0, 0}, {60, 50}, -120},
                    CursorRow{"InNearTheBottomRight", 8, {100000, 100000}, {500, 300}, -120},
                    CursorRow{"OutInTheMiddleOfAScroll", 10, {300, 200}, {200, 150}, 120},
                    CursorRow{"InFarFromTheMiddle", 10, {40, 500}, {20, 380}, -120}),
    [](const testing::TestParamInfo<CursorRow>& info) { return info.param.name; });

TEST_F(ViewerHands, TheWheelDirectionIsASetting) {
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    {
        QSettings profile(QString::fromStdString(ProfilePath()), QSettings::IniFormat);
        profile.setValue("Mouse/WheelAwayZoomsIn", 1);
    }
    StartViewer();
    OpenThroughDialog(SaveDetailedPicture("detail.bmp", 1600, 1200));
    Wheel(QPoint(100, 100), 120);
    EXPECT_TRUE(WaitForZoomText(ZoomText(fit * kZoomInFactor)));
}

}  // namespace
