// The everyday hands on the picture: the wheel around the cursor, the keys, a drag to pan.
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

// Gives the tests a fitted 1600 by 1200 picture and helpers for the wheel, keys and waiting. The
// fit divisor is noted at the start as the base for expected zoom texts.
class ViewerHands : public ViewerFixture {
  protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        OpenThroughDialog(SaveDetailedPicture("detail.bmp", 1600, 1200));
        fit = FitOfView(1600, 1200);
    }

    void Wheel(QPoint at, int delta) {
        // A delta of 120 is one notch of a usual wheel. The pixel delta is left empty, so only the
        // angle counts.
        QWheelEvent wheel(at, view->viewport()->mapToGlobal(QPointF(at)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &wheel);
    }

    void Key(Qt::Key key) { QTest::keyClick(frame, key); }

    // Call this before reading the state after an input: it lets the worker go idle and pending
    // events run.
    DisplayState Settled() {
        WaitForThreadIdleHandlingSentMessages(*doc->m_pDisplayThread);
        QTest::qWait(20);
        return doc->m_pDisplayThread->State();
    }

    // Zoomed in by the keys until the picture is larger than the view both ways.
    void Enlarge(int steps) {
        for (int step = 0; step < steps; ++step) {
            Key(Qt::Key_Plus);
        }
        Settled();
        // Both bars must show, or a later scroll could have no room in one direction.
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
    // Above zero zooms out under the default setting, below zero zooms in.
    int delta;
};

class ViewerWheelAtCursor : public ViewerHands, public testing::WithParamInterface<CursorRow> {};

// The picture point under the cursor is still under it after the step, within a pixel, as far
// as the scroll range allows.
TEST_P(ViewerWheelAtCursor, KeepsThePicturePointUnderTheCursor) {
    const CursorRow& row = GetParam();
    Enlarge(row.steps);
    view->ScrollToPosition(row.scrollTo);
    // Read back because the request may lie beyond the range, as (100000, 100000) does.
    const CPoint before = view->GetScrollPosition();
    const DisplayState old = Settled();
    // The point is kept as a fraction of the scaled picture, taken at the pixel's centre. Scroll
    // 300, cursor 200 and width 2000 give 500.5 / 2000 = 0.25025; at width 1600 the wanted scroll
    // is 400.4 - 200.5 = 199.9.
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
    // Near an edge the wanted position can fall outside the scroll range, so the nearest one in it
    // is expected.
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
        // The block ends before the viewer starts again because the settings object writes its
        // changes when destroyed.
        QSettings profile(QString::fromStdString(ProfilePath()), QSettings::IniFormat);
        profile.setValue("Mouse/WheelAwayZoomsIn", 1);
    }
    StartViewer();
    OpenThroughDialog(SaveDetailedPicture("detail.bmp", 1600, 1200));
    Wheel(QPoint(100, 100), 120);
    // The same positive delta that zooms out by default now zooms in.
    EXPECT_TRUE(WaitForZoomText(ZoomText(fit * kZoomInFactor)));
}

struct KeyRow {
    const char* name;
    Qt::Key key;
    int steps;     // in, before the key
    float factor;  // of the divisor; 0: the fit; -1: exactly 1
};

class ViewerZoomKey : public ViewerHands, public testing::WithParamInterface<KeyRow> {};

// The zoom keys keep the point at the middle of the view.
TEST_P(ViewerZoomKey, ZoomsAroundTheMiddleOfTheView) {
    const KeyRow& row = GetParam();
    Enlarge(row.steps);
    view->ScrollToPosition(CPoint(120, 90));
    const DisplayState old = Settled();
    const CPoint before = view->GetScrollPosition();
    const CSize client = ClientSize();
    // The middle is a whole pixel: a client width of 801 gives pixel 400, with its centre at
    // 400.5.
    const double across = (before.x + client.cx / 2 + 0.5) / old.scaledWidth;
    const double down = (before.y + client.cy / 2 + 0.5) / old.scaledHeight;

    Key(row.key);
    const DisplayState now = Settled();
    // A fitted picture has no point to keep, so the check ends with the divisor.
    if (row.factor == 0) {
        EXPECT_EQ(now.zoomDivisor, now.fitDivisor);
        return;
    }
    EXPECT_EQ(now.zoomDivisor, row.factor < 0 ? 1.0f : old.zoomDivisor * row.factor);
    const CPoint after = view->GetScrollPosition();
    // Measured again, because scroll bars that come or go change the client area.
    const CSize clientAfter = ClientSize();
    // A direction in which the picture does not exceed the canvas cannot scroll, so the point
    // cannot be held there.
    if (now.scaledWidth > now.canvasWidth) {
        EXPECT_LE(std::abs(after.x + clientAfter.cx / 2 + 0.5 - across * now.scaledWidth), 1.0);
    }
    if (now.scaledHeight > now.canvasHeight) {
        EXPECT_LE(std::abs(after.y + clientAfter.cy / 2 + 0.5 - down * now.scaledHeight), 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ViewerZoomKey,
                         testing::Values(KeyRow{"Plus", Qt::Key_Plus, 6, kZoomInFactor},
                                         KeyRow{"Equal", Qt::Key_Equal, 6, kZoomInFactor},
                                         KeyRow{"Minus", Qt::Key_Minus, 8, kZoomOutFactor},
                                         KeyRow{"ZeroFits", Qt::Key_0, 6, 0},
                                         KeyRow{"OneIsActualPixels", Qt::Key_1, 4, -1}),
                         [](const testing::TestParamInfo<KeyRow>& info) {
                             return info.param.name;
                         });

struct ScrollKeyRow {
    const char* name;
    Qt::Key key;
    // The move from (200, 200), in tenths of the client area; kEnd: to the far end.
    int tenthsAcross, tenthsDown;
};

// Markers, not distances: they lie far outside the -10 to 10 tenths that the rows use for real
// moves.
constexpr int kTop = -1000;
constexpr int kBottom = 1000;

class ViewerScrollKey : public ViewerHands, public testing::WithParamInterface<ScrollKeyRow> {};

TEST_P(ViewerScrollKey, ScrollsThroughTheScrollBarsRoad) {
    const ScrollKeyRow& row = GetParam();
    // Enough steps to leave room for scrolling on all sides of (200, 200).
    Enlarge(14);
    view->ScrollToPosition(CPoint(200, 200));
    Settled();
    // Cleared so that a set flag at the end comes from the key.
    view->m_bScrolled = FALSE;
    const CSize client = ClientSize();
    const CPoint limit = view->GetScrollLimit();
    Key(row.key);
    QTest::qWait(20);
    const CPoint at = view->GetScrollPosition();
    const auto expect = [](int from, int tenths, int side, int last) {
        if (tenths == kTop) {
            return 0;
        }
        if (tenths == kBottom) {
            return last;
        }
        // Multiplying before dividing keeps whole numbers: a height of 605 and 1 tenth move 60,
        // from 200 to 260. PageUp would give 200 - 605, which is held at 0.
        return std::clamp(from + side * tenths / 10, 0, last);
    };
    EXPECT_EQ(at.x, expect(200, row.tenthsAcross, client.cx, limit.x));
    EXPECT_EQ(at.y, expect(200, row.tenthsDown, client.cy, limit.y));
    EXPECT_TRUE(view->m_bScrolled);
    // What the scroll exposed was drawn by the region render and joins the rest.
    EXPECT_EQ(ScreenImage(), ViewImage());
}

// A page is 10 tenths, the whole client height. Home and End move only up and down.
INSTANTIATE_TEST_SUITE_P(Rows, ViewerScrollKey,
                         testing::Values(ScrollKeyRow{"Down", Qt::Key_Down, 0, 1},
                                         ScrollKeyRow{"Up", Qt::Key_Up, 0, -1},
                                         ScrollKeyRow{"Right", Qt::Key_Right, 1, 0},
                                         ScrollKeyRow{"Left", Qt::Key_Left, -1, 0},
                                         ScrollKeyRow{"PageDown", Qt::Key_PageDown, 0, 10},
                                         ScrollKeyRow{"PageUp", Qt::Key_PageUp, 0, -10},
                                         ScrollKeyRow{"Home", Qt::Key_Home, 0, kTop},
                                         ScrollKeyRow{"End", Qt::Key_End, 0, kBottom}),
                         [](const testing::TestParamInfo<ScrollKeyRow>& info) {
                             return info.param.name;
                         });

TEST_F(ViewerHands, ADragPansThePictureWithAHandCursor) {
    Enlarge(14);
    view->ScrollToPosition(CPoint(300, 300));
    Settled();
    view->m_bScrolled = FALSE;
    QWidget* port = view->viewport();
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    // Built by hand so that the move carries the held left button.
    QMouseEvent move(QEvent::MouseMove, QPointF(370, 340), port->mapToGlobal(QPointF(370, 340)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(port, &move);
    EXPECT_EQ(port->cursor().shape(), Qt::ClosedHandCursor);
    // The picture follows the hand, so the scroll runs against it: 30 left and 40 down turn (300,
    // 300) into (330, 260).
    EXPECT_EQ(view->GetScrollPosition(), CPoint(330, 260));
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, QPoint(350, 350));
    // The release point counts too: 50 left and 50 down from the press give (350, 250).
    EXPECT_EQ(view->GetScrollPosition(), CPoint(350, 250));
    EXPECT_NE(port->cursor().shape(), Qt::ClosedHandCursor);
    EXPECT_TRUE(view->m_bScrolled);
    // Lets the pending repaint reach the screen before it is compared with a fresh paint.
    QTest::qWait(20);
    EXPECT_EQ(ScreenImage(), ViewImage());
}

}  // namespace
