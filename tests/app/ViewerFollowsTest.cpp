// The viewer follows its window: a new size fits a fitted picture again, and a new frame after
// a scroll shows at once.
#include "ViewerFixture.h"

#include "app/ZoomText.h"
#include "display/DisplayThread.h"
#include "display/RescaleModes.h"
#include "res/resource.h"

#include <QScrollBar>

namespace {

// Starts with a 1600 by 1200 picture, just opened and fitted to the view.
class ViewerFollows : public ViewerFixture {
  protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        OpenThroughDialog(SaveDetailedPicture("detail.bmp", 1600, 1200));
    }
};

TEST_F(ViewerFollows, AFittedPictureIsFittedAgainWhenTheWindowIsUnMaximised) {
    frame->showNormal();
    frame->resize(700, 500);
    // The fit is worked out anew at each poll, because the client size may still be changing after
    // the resize.
    ASSERT_TRUE(WaitUntil([&] { return PaneText(1) == ZoomText(FitOfView(1600, 1200)); }));
    WaitForThreadIdleHandlingSentMessages(*doc->m_pDisplayThread);
    QTest::qWait(30);
    const DisplayState state = doc->m_pDisplayThread->State();
    // The worker has measured the view at its new size, not the one before.
    EXPECT_EQ(CSize(state.viewWidth, state.viewHeight), ClientSize());
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(view->verticalScrollBar()->isVisible());
    EXPECT_EQ(ViewImage(), CanvasImage());
}

TEST_F(ViewerFollows, AfterAScrollTheChosenModeShowsAndTheViewStaysWhereItWas) {
    Choose(ID_VIEW_FIT_IMAGE);
    for (int step = 0; step < 8; ++step) {
        // Posts the zoom straight to the worker's queue, bypassing keys and menu.
        PostThreadMessage(doc->m_pDisplayThread->m_nThreadID, WM_DISPLAY_ZOOM, 0, 0);
    }
    WaitForThreadIdleHandlingSentMessages(*doc->m_pDisplayThread);
    QScrollBar* bar = view->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // Moving the bar scrolls the view as a user would and sets m_bScrolled, which the next frame
    // has to clear.
    bar->setValue(bar->value() + 37);
    ASSERT_TRUE(view->m_bScrolled);
    const CPoint scrolledTo = view->GetScrollPosition();
    const QImage before = ViewImage();

    Choose(FindRescaleMode(RescaleMode::kNearest)->commandId);
    WaitForThreadIdleHandlingSentMessages(*doc->m_pDisplayThread);
    QTest::qWait(30);
    EXPECT_FALSE(view->m_bScrolled);
    EXPECT_EQ(view->GetScrollPosition(), scrolledTo);
    EXPECT_EQ(ViewImage(), CanvasImage());
    // Guards against a pass with nothing redrawn: the detailed picture looks different in the new
    // mode.
    EXPECT_NE(ViewImage(), before);
}

}  // namespace

namespace {

TEST_F(ViewerFollows, APictureOpenedAfterAScrollShowsItsOwnFrame) {
    for (int step = 0; step < 8; ++step) {
        PostThreadMessage(doc->m_pDisplayThread->m_nThreadID, WM_DISPLAY_ZOOM, 0, 0);
    }
    WaitForThreadIdleHandlingSentMessages(*doc->m_pDisplayThread);
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(bar->value() + 20);
    ASSERT_TRUE(view->m_bScrolled);
    // The new picture has another size and seed, so a frame left from the scrolled one would not
    // match the canvas.
    OpenThroughDialog(SaveDetailedPicture("other.bmp", 900, 700, 2));
    WaitForThreadIdleHandlingSentMessages(*doc->m_pDisplayThread);
    QTest::qWait(30);
    EXPECT_FALSE(view->m_bScrolled);
    EXPECT_EQ(ViewImage(), CanvasImage());
}

}  // namespace
