#include "PatternView.h"
#include "ShellWaits.h"
#include "platform/gdi/DC.h"
#include "platform/ui/ScrollView.h"

#include <QImage>
#include <QScreen>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <vector>

namespace {

class ScrollViewTest : public testing::Test {
  protected:
    void SetUp() override {
        view.resize(300, 200);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.SetScrollSizes(MM_TEXT, CSize(1000, 800));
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
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 800 - client.Height());

    view.SetScrollSizes(MM_TEXT, CSize(0, 0));
    EXPECT_FALSE(view.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(view.verticalScrollBar()->isVisible());
    EXPECT_EQ(CRect(view.ClientRect()).Width(), 300);
}

TEST_F(ScrollViewTest, ABarNeededInOneDirectionCanMakeTheOtherNeeded) {
    // Fits in height only while there is no horizontal bar.
    view.SetScrollSizes(MM_TEXT, CSize(1000, 200 - view.horizontalScrollBar()->height() / 2));
    EXPECT_TRUE(view.horizontalScrollBar()->isVisible());
    EXPECT_TRUE(view.verticalScrollBar()->isVisible());
}

TEST_F(ScrollViewTest, ScrollingMovesThePixelsAndPaintsOnlyTheExposedStrip) {
    view.verticalScrollBar()->setValue(30);
    ASSERT_TRUE(WaitUntil([this] { return !view.clips.empty(); }));
    QTest::qWait(20);
    const CRect client = view.ClientRect();
    ASSERT_EQ(view.clips.size(), 1u);
    EXPECT_EQ(view.clips[0], CRect(0, client.Height(), client.Width(), client.Height() + 30));
    EXPECT_EQ(view.origins[0], CPoint(0, -30));
    EXPECT_EQ(view.scrolls, 1);
    EXPECT_TRUE(ShowsPatternFrom(ScreenOf(view), CPoint(0, 30)));
}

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
    view.WindowProc(WM_PAINT, 0, 0);
    ASSERT_EQ(view.clips.size(), 1u);
    EXPECT_EQ(view.clips[0], CRect(10, 20, 50, 60));
}

}  // namespace
