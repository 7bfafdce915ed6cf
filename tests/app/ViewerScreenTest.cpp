// Full screen and the picture pane of the status bar.
#include "ViewerFixture.h"

#include "app/ZoomText.h"
#include "display/DisplayThread.h"
#include "display/RescaleModes.h"
#include "res/resource.h"

#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace {

class ViewerScreen : public ViewerFixture {
  protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        OpenThroughDialog(SaveDetailedPicture("detail.png", 1600, 1200));
    }

    // The zoom settles at the fit of the view as it is.
    bool Fitted() {
        // The pane's text alone could still be the fit of the previous size. The worker must also
        // report the view's present width and height before the zoom counts as settled.
        return WaitUntil([&] {
            return doc->m_pDisplayThread->State().viewWidth == view->GetViewArea().cx &&
                   doc->m_pDisplayThread->State().viewHeight == view->GetViewArea().cy &&
                   PaneText(1) == ZoomText(FitOfView(1600, 1200));
        });
    }
};

TEST_F(ViewerScreen, F11ShowsThePictureAloneFittedAndEscLeaves) {
    frame->showNormal();
    frame->resize(800, 600);
    ASSERT_TRUE(Fitted());
    // Taken before F11, so that the growth of the client area can be measured against it.
    const CSize windowed = ClientSize();

    QTest::keyClick(frame, Qt::Key_F11);
    EXPECT_TRUE(frame->isFullScreen());
    EXPECT_TRUE(frame->menuBar()->isHidden());
    EXPECT_TRUE(frame->m_wndToolBar.Widget()->isHidden());
    EXPECT_TRUE(frame->m_wndStatusBar.Widget()->isHidden());
    // The bars have gone, whatever the screen lends the window.
    ASSERT_TRUE(WaitUntil([&] { return ClientSize().cy > windowed.cy; }));
    EXPECT_TRUE(Fitted());
    // The worker finishes its drawing first, then the event loop runs for a moment so that the
    // view can paint. Comparing earlier could catch a view that is behind the canvas.
    WaitForThreadIdleHandlingSentMessages(*doc->m_pDisplayThread);
    QTest::qWait(30);
    EXPECT_EQ(ViewImage(), CanvasImage());

    QTest::keyClick(frame, Qt::Key_Escape);
    EXPECT_FALSE(frame->isFullScreen());
    EXPECT_FALSE(frame->menuBar()->isHidden());
    EXPECT_FALSE(frame->m_wndToolBar.Widget()->isHidden());
    EXPECT_FALSE(frame->m_wndStatusBar.Widget()->isHidden());
    EXPECT_TRUE(Fitted());
}

TEST_F(ViewerScreen, FullScreenReFitsAZoomedPicture) {
    for (int step = 0; step < 5; ++step) {
        QTest::keyClick(frame, Qt::Key_Plus);
    }
    WaitForThreadIdleHandlingSentMessages(*doc->m_pDisplayThread);
    // The zoom must really have left the fit; otherwise the last check could pass without F11
    // having changed anything.
    ASSERT_NE(PaneText(1), ZoomText(FitOfView(1600, 1200)));
    QTest::keyClick(frame, Qt::Key_F11);
    EXPECT_TRUE(Fitted());
}

TEST_F(ViewerScreen, EscDoesNothingOutsideFullScreen) {
    // The state before the key is the yardstick, so the test holds whether or not the frame starts
    // maximised.
    const bool maximised = frame->isMaximized();
    QTest::keyClick(frame, Qt::Key_Escape);
    EXPECT_EQ(frame->isMaximized(), maximised);
    EXPECT_FALSE(frame->isFullScreen());
}

TEST_F(ViewerScreen, ThePicturePaneShowsSizeDepthAndTheChosenMode) {
    EXPECT_EQ(PaneText(2), "1600 \u00D7 1200, 24-bit, AreaLinear");
    Choose(FindRescaleMode(RescaleMode::kNoFilter)->commandId);
    EXPECT_TRUE(WaitUntil([&] { return PaneText(2) == "1600 \u00D7 1200, 24-bit, No filter"; }));
    Choose(ID_FILE_CLOSE);
    // A closed picture leaves the pane filled with forty spaces, not with an empty text.
    EXPECT_EQ(PaneText(2), std::string(40, ' '));
}

}  // namespace
