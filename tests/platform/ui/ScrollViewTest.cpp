#include "ShellWaits.h"
#include "platform/gdi/DC.h"
#include "platform/ui/ScrollView.h"

#include <QImage>
#include <QScreen>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Paints every logical pixel in a colour made of its coordinates, and notes what it was
// asked to paint.
class PatternView : public CScrollView {
  public:
    static COLORREF At(int x, int y) { return RGB(x & 0xFF, y & 0xFF, (x / 256 + y / 256) & 0xFF); }

    void OnDraw(CDC* dc) override {
        CRect clip;
        dc->GetClipBox(&clip);
        clips.push_back(clip);
        origins.push_back(dc->GetViewportOrg());
        for (int y = clip.top; y < clip.bottom; ++y) {
            for (int x = clip.left; x < clip.right; ++x) {
                dc->FillSolidRect(x, y, 1, 1, At(x, y));
            }
        }
    }
    BOOL OnScrollBy(CSize size, BOOL doScroll) override {
        const BOOL scrolled = CScrollView::OnScrollBy(size, doScroll);
        scrolls += scrolled ? 1 : 0;
        return scrolled;
    }

    std::vector<CRect> clips;
    std::vector<CPoint> origins;
    int scrolls = 0;
};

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
    QImage Screen() {
        const QPoint at = view.viewport()->mapTo(&view, QPoint(0, 0));
        return view.screen()
            ->grabWindow(view.winId(), at.x(), at.y(), view.viewport()->width(),
                         view.viewport()->height())
            .toImage();
    }
    bool ShowsThePatternFrom(const QImage& screen, CPoint position) {
        for (int y = 0; y < screen.height(); ++y) {
            for (int x = 0; x < screen.width(); ++x) {
                const COLORREF c = PatternView::At(x + position.x, y + position.y);
                if (screen.pixel(x, y) != qRgb(GetRValue(c), GetGValue(c), GetBValue(c))) {
                    return false;
                }
            }
        }
        return true;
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
    EXPECT_TRUE(ShowsThePatternFrom(Screen(), CPoint(0, 30)));
}

TEST_F(ScrollViewTest, APositionSetByTheProgramIsNoScroll) {
    view.SetScrollPos(SB_HORZ, 120);
    view.SetScrollPos(SB_VERT, 40);
    EXPECT_EQ(view.GetScrollPosition(), CPoint(120, 40));
    EXPECT_EQ(view.scrolls, 0);
    view.Invalidate();
    QTest::qWait(20);
    EXPECT_TRUE(ShowsThePatternFrom(Screen(), CPoint(120, 40)));
}

TEST_F(ScrollViewTest, AWindowMessageFromAnotherThreadRepaintsTheMarkedPart) {
    const RECT part{10, 20, 50, 60};
    InvalidateRect(view.GetSafeHwnd(), &part, FALSE);
    view.WindowProc(WM_PAINT, 0, 0);
    ASSERT_EQ(view.clips.size(), 1u);
    EXPECT_EQ(view.clips[0], CRect(10, 20, 50, 60));
}

}  // namespace
