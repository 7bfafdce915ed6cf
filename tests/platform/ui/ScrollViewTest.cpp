/*
 * Tests a scroll view through a real window: the bars and the client area they leave, the strips
 * painted after a scroll, positions set by the program, and wheel turns over each part of the
 * view. The fixtures show the view, set a total larger than the window and let the event loop
 * settle. The tests then act on the view and compare the clips, origins and scroll counts it
 * recorded, or the pixels on the screen, with what the position calls for.
 */
#include "PatternView.h"
#include "ShellWaits.h"
#include "platform/gdi/DC.h"
#include "platform/ui/ScrollView.h"

#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class ScrollViewTest : public testing::Test {
  protected:
    void SetUp() override {
        view.resize(300, 200);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.SetScrollSizes(MM_TEXT, CSize(1000, 800));
        // Lets the paints caused by showing and sizing the view run before the records are
        // cleared, so that a test counts only the paints it causes itself.
        QTest::qWait(20);
        view.clips.clear();
        view.origins.clear();
    }
    PatternView view;
};

TEST_F(ScrollViewTest, ShowsBothBarsWhenTheTotalExceedsTheWindowAndMeasuresWithoutThem) {
    EXPECT_TRUE(view.horizontalScrollBar()->isVisible());
    EXPECT_TRUE(view.verticalScrollBar()->isVisible());
    const CRect client = view.ClientRect();
    EXPECT_EQ(client.Width(), 300 - view.verticalScrollBar()->width());
    EXPECT_EQ(client.Height(), 200 - view.horizontalScrollBar()->height());
    // The furthest position puts the last row at the bottom edge: with a bar 16 pixels high the
    // client height is 184 and the maximum is 800 - 184 = 616.
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 800 - client.Height());

    view.SetScrollSizes(MM_TEXT, CSize(0, 0));
    EXPECT_FALSE(view.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(view.verticalScrollBar()->isVisible());
    EXPECT_EQ(CRect(view.ClientRect()).Width(), 300);
}

// With a bar 16 pixels high the total height is 200 - 8 = 192. That fits the full 200, but not the
// 184 left once the width of 1000 has brought in the horizontal bar.
TEST_F(ScrollViewTest, ABarNeededInOneDirectionCanMakeTheOtherNeeded) {
    // Fits in height only while there is no horizontal bar.
    view.SetScrollSizes(MM_TEXT, CSize(1000, 200 - view.horizontalScrollBar()->height() / 2));
    EXPECT_TRUE(view.horizontalScrollBar()->isVisible());
    EXPECT_TRUE(view.verticalScrollBar()->isVisible());
}

TEST_F(ScrollViewTest, ScrollingMovesThePixelsAndPaintsOnlyTheExposedStrip) {
    view.verticalScrollBar()->setValue(30);
    ASSERT_TRUE(WaitUntil([this] { return !view.clips.empty(); }));
    // The first paint has come by now; the extra time would let a second one arrive, which the
    // count of one clip would catch.
    QTest::qWait(20);
    const CRect client = view.ClientRect();
    ASSERT_EQ(view.clips.size(), 1u);
    // Clips are in logical coordinates. With a client height of 184, the rows 30 to 183 are moved
    // up and only the rows 184 to 213 are new.
    EXPECT_EQ(view.clips[0], CRect(0, client.Height(), client.Width(), client.Height() + 30));
    // An origin of -30 draws logical row 30 at the top of the window.
    EXPECT_EQ(view.origins[0], CPoint(0, -30));
    EXPECT_EQ(view.scrolls, 1);
    EXPECT_TRUE(ShowsPatternFrom(ScreenOf(view), CPoint(0, 30)));
}

// SetScrollPos must change the position without going through OnScrollBy, so the count stays 0.
// The whole view is invalidated before the screen is compared with the new position.
TEST_F(ScrollViewTest, APositionSetByTheProgramIsNoScroll) {
    view.SetScrollPos(SB_HORZ, 120);
    view.SetScrollPos(SB_VERT, 40);
    EXPECT_EQ(view.GetScrollPosition(), CPoint(120, 40));
    EXPECT_EQ(view.scrolls, 0);
    view.Invalidate();
    QTest::qWait(20);
    EXPECT_TRUE(ShowsPatternFrom(ScreenOf(view), CPoint(120, 40)));
}

TEST_F(ScrollViewTest, AWindowMessageFromAnotherThreadRepaintsTheMarkedPart) {
    const RECT part{10, 20, 50, 60};
    InvalidateRect(view.GetSafeHwnd(), &part, FALSE);
    // The clips are checked right after this call with no event loop between, so the painting has
    // to happen inside it. The position is still (0, 0), which makes the marked rectangle and the
    // logical clip the same.
    view.WindowProc(WM_PAINT, 0, 0);
    ASSERT_EQ(view.clips.size(), 1u);
    EXPECT_EQ(view.clips[0], CRect(10, 20, 50, 60));
}

// Notes the wheel turns it is handed and does nothing else with them, so that any scroll
// comes from Qt's own handling.
class WheelView : public PatternView {
  public:
    struct Turn {
        UINT flags;
        short delta;
        CPoint point;
    };
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override {
        turns.push_back({flags, delta, point});
        return TRUE;
    }
    std::vector<Turn> turns;
};

enum class Over { kViewport, kVerticalBar, kHorizontalBar, kCorner };

struct WheelRow {
    const char* name;
    Over over;
    QPoint angle;
    bool handed;  // whether OnMouseWheel gets the turn
};

const WheelRow kWheelRows[] = {
    {"OverTheViewport", Over::kViewport, {0, 120}, true},
    {"OverTheVerticalBar", Over::kVerticalBar, {0, -120}, true},
    {"OverTheHorizontalBar", Over::kHorizontalBar, {0, 120}, true},
    {"OverTheCornerBetweenTheBars", Over::kCorner, {0, -240}, true},
    // Qt's horizontal bar would scroll on a sideways turn; the view's wheel ignores it.
    {"SidewaysOverTheHorizontalBar", Over::kHorizontalBar, {-120, 0}, false},
};

class ScrollViewWheel : public testing::TestWithParam<WheelRow> {
  protected:
    void SetUp() override {
        view.resize(300, 200);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.SetScrollSizes(MM_TEXT, CSize(1000, 800));
        // Both positions lie away from 0 and from the maximum, so a scroll in either direction
        // would show as a change.
        view.SetScrollPos(SB_HORZ, 300);
        view.SetScrollPos(SB_VERT, 200);
        QTest::qWait(20);
    }

    // The widget the pointer is over and where on it: the middle of it, or for the corner
    // the middle of the square that the two bars leave free.
    std::pair<QWidget*, QPoint> Target(Over over) {
        switch (over) {
            case Over::kViewport:
                return {view.viewport(), view.viewport()->rect().center()};
            case Over::kVerticalBar:
                return {view.verticalScrollBar(), view.verticalScrollBar()->rect().center()};
            case Over::kHorizontalBar:
                return {view.horizontalScrollBar(), view.horizontalScrollBar()->rect().center()};
            case Over::kCorner:
                break;
        }
        // The corner belongs to neither bar, so the view itself is the target. With bars 16 pixels
        // thick they meet at (284, 184), and the point is (292, 192).
        const QPoint barsMeet(view.verticalScrollBar()->mapTo(&view, QPoint(0, 0)).x(),
                              view.horizontalScrollBar()->mapTo(&view, QPoint(0, 0)).y());
        return {&view, barsMeet + QPoint(view.verticalScrollBar()->width() / 2,
                                         view.horizontalScrollBar()->height() / 2)};
    }

    WheelView view;
};

TEST_P(ScrollViewWheel, GoesToTheViewsWheelHandlerAndNeverScrollsByItself) {
    const WheelRow& row = GetParam();
    const auto [widget, at] = Target(row.over);
    ASSERT_TRUE(widget->isVisible());
    // The pixel delta is left empty, so the turn is carried by the angle alone; the Control
    // modifier is there to be found again in the handler's flags.
    QWheelEvent wheel(at, widget->mapToGlobal(QPointF(at)), QPoint(), row.angle, Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &wheel);
    // A scroll put off to the event loop would happen here, before the position is checked.
    QTest::qWait(20);

    EXPECT_EQ(view.GetScrollPosition(), CPoint(300, 200));
    EXPECT_EQ(view.scrolls, 0);
    // The exact count also catches a turn that is delivered twice, once by the bar and once by the
    // view.
    ASSERT_EQ(view.turns.size(), row.handed ? 1u : 0u);
    if (row.handed) {
        EXPECT_EQ(view.turns[0].delta, row.angle.y());
        EXPECT_EQ(view.turns[0].flags, 0x0008u);  // MK_CONTROL
        // In the view's client coordinates, wherever the pointer is.
        const QPoint client = widget->mapTo(&view, at) - view.viewport()->mapTo(&view, QPoint());
        // Over the vertical bar or the corner, x lies beyond the client width, so the point must
        // not be clamped to the client area.
        EXPECT_EQ(view.turns[0].point, CPoint(client.x(), client.y()));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ScrollViewWheel, testing::ValuesIn(kWheelRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
