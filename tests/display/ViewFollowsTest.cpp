// The worker follows the view as it is: its size at every frame render, a new frame when the
// size changes, and every new frame ending the scrolled state, so the chosen mode shows.
#include "display/DisplayThread.h"

#include "support/RenderViews.h"
#include "support/TestPictures.h"
#include "tools/RenderSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

CPoint LogicalMiddle(const CHeadlessView& view) {
    const CRect client(view.ClientRect());
    const CPoint at = view.ScrollPosition();
    return {at.x + client.Width() / 2, at.y + client.Height() / 2};
}

struct RefitCase {
    const char* name;
    unsigned width, height;
    CSize first, then;
    double percent;  // the zoom that the view as it is then needs
    CSize canvas;
};

class ViewSizeTest : public testing::TestWithParam<RefitCase> {};

// A picture at the fit stays fitted to the view as it is: the maximised window that the window
// manager shrank by its title bar, and the window un-maximised.
TEST_P(ViewSizeTest, APictureAtTheFitIsFittedAgainWhenTheViewChanges) {
    const RefitCase& c = GetParam();
    BitmapHandle picture = MakeFlatPicture(c.width, c.height, 8, 40);
    CRenderSession session(picture.get(), ViewOfSize(c.first.cx, c.first.cy));
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.RenderFrames());
    session.View().Resize(c.then.cx, c.then.cy);
    session.WaitForWorker();
    const DisplayState state = session.Worker().State();
    EXPECT_NEAR(100.0 / state.zoomDivisor, c.percent, 5e-6);
    EXPECT_EQ(state.zoomDivisor, state.fitDivisor);
    EXPECT_EQ(CSize(static_cast<LONG>(state.canvasWidth), static_cast<LONG>(state.canvasHeight)),
              c.canvas);
    // The whole picture shows: no scroll bar.
    EXPECT_EQ(CRect(session.View().ClientRect()), CRect(0, 0, c.then.cx, c.then.cy));
    EXPECT_EQ(session.Frame().ShownDivisor(), state.zoomDivisor);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewSizeTest,
    testing::Values(
        RefitCase{"TitleBarTakenOffTheMaximisedView",
                  4272,
                  2848,
                  {1920, 1009},
                  {1920, 990},
                  34.76124,
                  {1920, 990}},
        RefitCase{"UnMaximised", 2000, 1400, {1920, 1080}, {1000, 700}, 50.0, {1000, 700}},
        RefitCase{"Maximised", 2000, 1400, {1000, 700}, {1920, 1080}, 77.14286, {1920, 1080}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ViewSize, FitImageFitsTheViewAsItIsNow) {
    BitmapHandle picture = MakeFlatPicture(4272, 2848, 8, 40);
    RenderOptions options = ViewOfSize(1920, 1009);
    options.zoomSteps = -2;
    CRenderSession session(picture.get(), options);
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.RenderFrames());
    // The window manager's resize, before the view has told the worker.
    session.View().SetSize(1920, 990);
    PostThreadMessage(session.Worker().m_nThreadID, WM_DISPLAY_ZOOM, 0, 1);
    session.WaitForWorker();
    EXPECT_NEAR(100.0 / session.Worker().State().zoomDivisor, 34.76124, 5e-6);
}

// A zoomed picture keeps its zoom and the point at the middle of the view (each size leaves
// it within the scroll range).
TEST(ViewSize, AZoomedPictureKeepsItsZoomAndItsMiddle) {
    BitmapHandle picture = MakeRandomPicture(900, 700, 24, 3);
    RenderOptions options = ViewOfSize(640, 480);
    options.zoomSteps = -6;
    CRenderSession session(picture.get(), options);
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.RenderFrames());
    CHeadlessView& view = session.View();
    session.Scroll(view.ScrollPosition().x + 20, view.ScrollPosition().y - 40);
    const float divisor = session.Worker().State().zoomDivisor;
    const CPoint middle = LogicalMiddle(view);

    for (const CSize size : {CSize(1000, 700), CSize(500, 400), CSize(800, 420)}) {
        SCOPED_TRACE(testing::Message() << size.cx << "x" << size.cy);
        view.Resize(size.cx, size.cy);
        session.WaitForWorker();
        const DisplayState state = session.Worker().State();
        EXPECT_EQ(state.zoomDivisor, divisor);
        EXPECT_EQ(state.viewWidth, size.cx);
        EXPECT_EQ(state.viewHeight, size.cy);
        const CPoint now = LogicalMiddle(view);
        EXPECT_LE(std::abs(now.x - middle.x), 1);
        EXPECT_LE(std::abs(now.y - middle.y), 1);
        EXPECT_FALSE(view.Scrolled());
    }
}

TEST(ViewSize, AnUnchangedSizeRendersNothing) {
    BitmapHandle picture = MakeFlatPicture(300, 200, 24, 9);
    CRenderSession session(picture.get(), ViewOfSize(128, 90));
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.RenderFrames());
    const int zoomTexts = session.Frame().ZoomMessages();
    session.View().Resize(128, 90);
    session.WaitForWorker();
    EXPECT_EQ(session.Frame().ZoomMessages(), zoomTexts);
}

struct NewFrameCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool keepsThePlace;  // the view stays where it was scrolled to
};

class NewFrameTest : public testing::TestWithParam<NewFrameCase> {};

// After a scroll every new frame covers the view again, so what it draws shows at once.
TEST_P(NewFrameTest, EndsTheScrolledState) {
    const NewFrameCase& c = GetParam();
    BitmapHandle picture = MakeRandomPicture(600, 500, 24, 4);
    RenderOptions options = ViewOfSize(300, 240);
    options.zoomSteps = -5;
    CRenderSession session(picture.get(), options);
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.RenderFrames());
    CHeadlessView& view = session.View();
    session.Scroll(view.ScrollPosition().x + 25, view.ScrollPosition().y + 33);
    ASSERT_TRUE(view.Scrolled());
    const CPoint scrolledTo = view.ScrollPosition();
    const int frames = session.Frame().ZoomMessages();

    PostThreadMessage(session.Worker().m_nThreadID, c.message, c.wParam, c.lParam);
    session.WaitForWorker();
    ASSERT_EQ(session.Frame().ZoomMessages(), frames + 1);
    EXPECT_FALSE(view.Scrolled());
    if (c.keepsThePlace) {
        EXPECT_EQ(view.ScrollPosition(), scrolledTo);
    }
    // The screen is the new frame's canvas, in the new frame's mode.
    const std::vector<BYTE> shown = [&] {
        BitmapHandle screen(view.CopyScreen());
        const BYTE* bits = FreeImage_GetBits(screen.get());
        return std::vector<BYTE>(
            bits, bits + FreeImage_GetPitch(screen.get()) * FreeImage_GetHeight(screen.get()));
    }();
    view.Repaint(CRect(view.ClientRect()));
    BitmapHandle repainted(view.CopyScreen());
    const BYTE* bits = FreeImage_GetBits(repainted.get());
    EXPECT_EQ(shown, std::vector<BYTE>(bits, bits + FreeImage_GetPitch(repainted.get()) *
                                                        FreeImage_GetHeight(repainted.get())));
}

INSTANTIATE_TEST_SUITE_P(
    Requests, NewFrameTest,
    testing::Values(NewFrameCase{"RescaleMode", WM_DISPLAY_RENDER, 1, 3, true},
                    NewFrameCase{"FitImage", WM_DISPLAY_ZOOM, 0, 1, false},
                    NewFrameCase{"ZoomKey", WM_DISPLAY_ZOOM, 0, 0, false},
                    NewFrameCase{"Wheel", WM_DISPLAY_ZOOM_AT, 1, PackPoint(10, 10), false},
                    NewFrameCase{"ActualSize", WM_DISPLAY_ACTUAL_SIZE, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
