/*
 * Drives the display worker through a headless session and compares its state, the view's scroll
 * geometry, the zoom texts and the screen bytes with expected values. A test builds a picture and
 * options, starts the session, renders, and then posts wheel steps, render messages, scrolls or
 * repaints. Posted work runs on the worker's thread, so a test waits for the worker before it
 * reads the results. The DisplayThread and FrameRenderTest cases look at zoom, mode and canvas
 * size. The RegionRender cases look at what the view shows once it has scrolled, grown or lost its
 * worker.
 */
#include "display/DisplayThread.h"

#include "display/FrameGeometry.h"
#include "display/RescaleModes.h"
#include "display/Zoom.h"
#include "pixels/PixelLayout.h"
#include "platform/gdi/SystemMetrics.h"
#include "scalers/Scalers.h"
#include "support/RenderViews.h"
#include "support/TestPictures.h"
#include "tools/RenderSession.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

namespace {

// FreeImage stores the bottom row first and pads rows to four bytes. Reading scanline height - 1 -
// y and only width * 3 bytes of it gives a top-down copy without padding, so Rows and the pixel
// lookups can index it with a plain stride of width * 3.
std::vector<BYTE> ScreenBytes(const CHeadlessView& view) {
    BitmapHandle screen(view.CopyScreen());
    const unsigned width = FreeImage_GetWidth(screen.get());
    const unsigned height = FreeImage_GetHeight(screen.get());
    std::vector<BYTE> bytes;
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* row = FreeImage_GetScanLine(screen.get(), static_cast<int>(height - 1 - y));
        bytes.insert(bytes.end(), row, row + width * 3);
    }
    return bytes;  // top row first
}

// Rows [first, first + count) of a top-down screen copy `width` pixels wide.
std::vector<BYTE> Rows(const std::vector<BYTE>& screen, int width, int first, int count) {
    // No rounding up to four bytes here, because ScreenBytes has dropped the padding. Both ends of
    // the range must lie within the screen, as nothing checks them.
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    return {screen.begin() + static_cast<std::ptrdiff_t>(first * stride),
            screen.begin() + static_cast<std::ptrdiff_t>((first + count) * stride)};
}

// An empty vector counts as grey, so a test that expects grey needs a screen that has pixels.
bool AllGrey(const std::vector<BYTE>& bytes) {
    for (BYTE b : bytes) {
        if (b != 0xA0) {
            return false;
        }
    }
    return true;
}

// The origin is read under the render lock because the worker draws through the same device
// context.
CPoint CanvasOrigin(CRenderSession& session) {
    CSingleLock lock(session.Worker().RenderLock());
    CDC canvas;
    canvas.Attach(session.View().CanvasDC());
    const CPoint origin = canvas.GetViewportOrg();
    // Without the detach the wrapper's destructor would delete the context, which belongs to the
    // view.
    canvas.Detach();
    return origin;
}

// No render message is posted, so the state comes from the worker's start alone. The width needs a
// divisor of 1000 / 1000 = 1 and the height 1600 / 800 = 2. The larger one wins, hence a fit by
// height at 2 and no frame yet.
TEST(DisplayThread, MeasuresTheViewAndFitsThePictureBeforeTheFirstMessage) {
    BitmapHandle picture = MakeFlatPicture(1000, 1600, 8, 90);
    CRenderSession session(picture.get(), ViewOfSize(1000, 800));
    ASSERT_TRUE(session.Start());
    session.WaitForWorker();
    const DisplayState state = session.Worker().State();
    EXPECT_EQ(state.viewWidth, 1000);
    EXPECT_EQ(state.viewHeight, 800);
    EXPECT_EQ(state.fitDivisor, 2.0f);
    EXPECT_EQ(state.fitByHeight, 1);
    EXPECT_EQ(state.zoomDivisor, 2.0f);
    EXPECT_EQ(state.rescaleMode, RescaleMode::kAreaLinear);
    EXPECT_FALSE(state.hasFrame);
}

// One picture in the 1280 x 900 view, with the geometry its frame must leave behind. The total is
// one less than the scaled size in each direction, and the canvas origin is the negated scroll
// position.
struct FrameCase {
    const char* name;
    unsigned width, height;
    int zoomSteps;
    CSize total;
    CPoint scroll;
    CPoint origin;
    CSize canvas;
};

class FrameRenderTest : public testing::TestWithParam<FrameCase> {};

TEST_P(FrameRenderTest, SetsTheViewsScrollGeometryAndTheCanvasOrigin) {
    const FrameCase& c = GetParam();
    BitmapHandle picture = MakeFlatPicture(c.width, c.height, 24, 50);
    RenderOptions options = ViewOfSize(1280, 900);
    options.zoomSteps = c.zoomSteps;
    CRenderSession session(picture.get(), options);
    ASSERT_TRUE(session.Start());
    // The view and the canvas context get their geometry from the frame, so the checks below hold
    // only after it has been rendered.
    ASSERT_TRUE(session.RenderFrames());
    EXPECT_EQ(session.View().TotalSize(), c.total);
    EXPECT_EQ(session.View().ScrollPosition(), c.scroll);
    EXPECT_EQ(CanvasOrigin(session), c.origin);
    const DisplayState state = session.Worker().State();
    EXPECT_EQ(CSize(static_cast<LONG>(state.canvasWidth), static_cast<LONG>(state.canvasHeight)),
              c.canvas);
    EXPECT_EQ(session.Frame().ShownDivisor(), state.zoomDivisor);
}

// At the fit the divisor is 3000 / 1280 = 2.34375, the picture scales to 1280 x 853, and the
// canvas is the whole view. One step in divides that by 1.1, which gives 1408 x 939. Both
// directions now overflow, so 17 pixels go to each scroll bar and the canvas is 1263 x 883. The
// view starts in the middle: (1408 - 1263) / 2 = 72 and (939 - 883) / 2 = 28.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameRenderTest,
    testing::Values(
        FrameCase{"AtTheFit", 3000, 2000, 0, {1279, 852}, {0, 0}, {0, 0}, {1280, 900}},
        FrameCase{"OneStepIn", 3000, 2000, -1, {1407, 938}, {72, 28}, {-72, -28}, {1263, 883}}),
    [](const auto& info) { return std::string(info.param.name); });

// The worker leaves room for scroll bars as thick as the system metrics say when it starts,
// as the shell sets them from its style: here a vertical bar of 9 and a horizontal one of 11.
// Picture 300 x 300 in a view 100 x 80, three steps in from the fit of 3.75: scaled 106 x 106,
// wider and taller than the view.
TEST(DisplayThread, TheCanvasLeavesRoomForScrollBarsAsThickAsTheMetricsSay) {
    BitmapHandle picture = MakeFlatPicture(300, 300, 8, 7);
    RenderOptions options = ViewOfSize(100, 80);
    options.scrollBar = 11;
    options.zoomSteps = -3;
    CRenderSession session(picture.get(), options);
    // Must stand between the session, whose options make both bars 11 thick, and Start, where the
    // worker takes the metrics. The canvas then measures 100 - 9 = 91 by 80 - 11 = 69.
    SetSystemMetric(SM_CXVSCROLL, 9);
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.RenderFrames());
    const DisplayState state = session.Worker().State();
    EXPECT_EQ(state.scaledWidth, 106u);
    EXPECT_EQ(state.canvasWidth, 91u);
    EXPECT_EQ(state.canvasHeight, 69u);
}

// The picture is smaller than the view, so its zoom starts at 1 and not at an enlarging fit. Each
// notch out multiplies the divisor by 1.1, and 41 of them reach about 49.79. One more would give
// about 54.76, more than either side of the 50 x 40 picture.
TEST(DisplayThread, TheFortySecondStepOutIsRefusedAndChangesNothing) {
    BitmapHandle picture = MakeFlatPicture(50, 40, 8, 7);
    CRenderSession session(picture.get(), ViewOfSize(100, 80));
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.RenderFrames());
    for (int step = 0; step < 41; ++step) {
        session.View().Wheel(true);
    }
    session.WaitForWorker();
    const DisplayState before = session.Worker().State();
    const int zoomTexts = session.Frame().ZoomMessages();
    const int paints = session.View().Paints();
    // Compared bit for bit, because the float is rounded at every step: the exact power 1.1^41 is
    // 49.785181, and the stepped value ends slightly above it.
    EXPECT_EQ(before.zoomDivisor, std::bit_cast<float>(0x42472410u));  // 49.785217

    // A refused notch must send no zoom text and cause no paint, besides leaving the divisor as it
    // was.
    session.View().Wheel(true);
    session.WaitForWorker();
    const DisplayState after = session.Worker().State();
    EXPECT_EQ(after.zoomDivisor, before.zoomDivisor);
    EXPECT_EQ(session.Frame().ZoomMessages(), zoomTexts);
    EXPECT_EQ(session.View().Paints(), paints);

    // One notch in must land on the value of the fortieth step. That shows the refused notch was
    // not remembered, since otherwise this one would only undo it.
    session.View().Wheel(false);
    session.WaitForWorker();
    EXPECT_EQ(session.Worker().State().zoomDivisor,
              std::bit_cast<float>(0x42350982u));  // 45.259285
}

// Notches that queue up while a frame is drawn are drawn as one frame at the zoom the last of
// them reaches, and the zoom text ends there.
TEST(DisplayThread, ABurstOfWheelStepsDrawsOnlyTheNewestZoom) {
    BitmapHandle picture = MakeRandomPicture(300, 200, 24, 8);
    CRenderSession session(picture.get(), ViewOfSize(128, 90));
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.RenderFrames());
    const float fit = session.Worker().State().fitDivisor;
    // Counted before the burst, so that the texts of the session's own frames are left out of the
    // limit checked at the end.
    const int zoomTexts = session.Frame().ZoomMessages();
    {
        // The worker waits for the lock at its first frame while the others queue.
        CSingleLock busy(session.Worker().RenderLock());
        for (int notch = 0; notch < 10; ++notch) {
            session.View().Wheel(notch == 4);
        }
    }
    // The wait comes after the block above, because the worker cannot finish its frame while this
    // thread still holds the lock.
    session.WaitForWorker();
    // Replays the ten notches one at a time, nine in and the fifth out, so that the expected value
    // passes through the same float rounding and the same stops as the worker's. The dereference
    // relies on none of these steps being refused.
    float expected = fit;
    for (int notch = 0; notch < 10; ++notch) {
        expected = *ZoomStep(expected, notch == 4, fit, 300, 200);
    }
    EXPECT_EQ(session.Worker().State().zoomDivisor, expected);
    EXPECT_EQ(session.Frame().ShownDivisor(), expected);
    // Two texts at most: one for a notch the worker had already taken up when the rest queued, and
    // one for the newest zoom.
    EXPECT_LE(session.Frame().ZoomMessages() - zoomTexts, 2);
}

// The fit is 300 / 128 = 2.34375, and five steps in would leave about 1.46. The comparison is
// exact, so the fit must restore the stored divisor and not step back towards it, which could
// leave a rounding error.
TEST(DisplayThread, FitAfterStepsRendersAtTheFitDivisorAgain) {
    BitmapHandle picture = MakeFlatPicture(300, 200, 24, 9);
    RenderOptions options = ViewOfSize(128, 90);
    options.zoomSteps = -5;
    options.fit = true;
    CRenderSession session(picture.get(), options);
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.RenderFrames());
    const DisplayState state = session.Worker().State();
    EXPECT_EQ(state.zoomDivisor, state.fitDivisor);
}

// Every value the menu posts has a scaler; anything else fails and leaves the frame alone.
class RescaleModeTest : public testing::TestWithParam<int> {};

TEST_P(RescaleModeTest, DrawsTheFrame) {
    BitmapHandle picture = MakeRandomPicture(90, 60, 24, 3);
    RenderOptions options = ViewOfSize(64, 48);
    options.mode = static_cast<RescaleMode>(GetParam());
    CRenderSession session(picture.get(), options);
    ASSERT_TRUE(session.Start());
    EXPECT_TRUE(session.RenderFrames());
    EXPECT_EQ(session.Worker().State().rescaleMode, static_cast<RescaleMode>(GetParam()));
    EXPECT_FALSE(AllGrey(ScreenBytes(session.View())));
}

// The upper bound of Range is exclusive, so the modes are 1 to 9. The next test uses 10 as the
// first value without a scaler.
INSTANTIATE_TEST_SUITE_P(EveryMenuEntry, RescaleModeTest, testing::Range(1, 10));

// The posted mode is stored even though its frame fails, so the state reports mode 10. The zoom,
// scaled size, scroll position, zoom text and screen must all stay those of the last good frame.
TEST(DisplayThread, AModeWithoutAScalerFailsAndKeepsZoomScrollAndScreen) {
    BitmapHandle picture = MakeRandomPicture(300, 200, 24, 4);
    RenderOptions options = ViewOfSize(128, 90);
    options.zoomSteps = -1;
    CRenderSession session(picture.get(), options);
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.RenderFrames());
    const DisplayState before = session.Worker().State();
    const CPoint scroll = session.View().ScrollPosition();
    const std::vector<BYTE> screen = ScreenBytes(session.View());
    const int zoomTexts = session.Frame().ZoomMessages();

    PostThreadMessage(session.Worker().m_nThreadID, WM_DISPLAY_RENDER, 1, 10);
    session.WaitForWorker();
    EXPECT_EQ(session.Worker().LastFrameResult(), 0);
    const DisplayState after = session.Worker().State();
    EXPECT_EQ(after.rescaleMode, static_cast<RescaleMode>(10));
    EXPECT_EQ(after.zoomDivisor, before.zoomDivisor);
    EXPECT_EQ(after.scaledWidth, before.scaledWidth);
    EXPECT_EQ(session.View().ScrollPosition(), scroll);
    EXPECT_EQ(session.Frame().ZoomMessages(), zoomTexts);
    EXPECT_EQ(ScreenBytes(session.View()), screen);
}

// A picture's next frame is drawn again as the view stands: at its zoom, in its mode.
TEST(DisplayThread, ARenderWithoutAModeKeepsTheZoomAndTheMode) {
    BitmapHandle picture = MakeRandomPicture(300, 200, 24, 4);
    RenderOptions options = ViewOfSize(128, 90);
    options.zoomSteps = -1;
    options.mode = RescaleMode::kNearest;
    CRenderSession session(picture.get(), options);
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.RenderFrames());
    const DisplayState before = session.Worker().State();
    // Guards the test itself: if the zoom equalled the fit, a render that fell back to the fit
    // would pass unnoticed.
    ASSERT_NE(before.zoomDivisor, before.fitDivisor);

    PostThreadMessage(session.Worker().m_nThreadID, WM_DISPLAY_RENDER, 1, 0);
    session.WaitForWorker();
    EXPECT_EQ(session.Worker().LastFrameResult(), 1);
    const DisplayState after = session.Worker().State();
    EXPECT_EQ(after.rescaleMode, RescaleMode::kNearest);
    EXPECT_EQ(after.zoomDivisor, before.zoomDivisor);
    EXPECT_EQ(after.scaledWidth, before.scaledWidth);
}

// A 40 x 30 picture fits a 64 x 48 view without shrinking, so the divisor is exactly 1, the border
// between enlarging and shrinking. The screen must equal a direct call of the enlarging scaler.
TEST(DisplayThread, DivisorExactlyOneDrawsWithTheEnlargeScaler) {
    BitmapHandle picture = MakeRandomPicture(40, 30, 24, 5);
    CRenderSession session(picture.get(), ViewOfSize(64, 48));
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.RenderFrames());
    ASSERT_EQ(session.Worker().State().zoomDivisor, 1.0f);

    const std::uint32_t stride = RowStride(64, 24);
    // Filled with the view's grey, so that pixels the scaler leaves untouched around the picture
    // compare equal to the screen.
    GuardedTarget canvas(stride * 48, 0xA0);
    ASSERT_TRUE(
        ScaleAreaEnlarge(0, picture.get(), 40, 30, 64, 48, canvas.data(), nullptr, 1, 0, 0, 0, 0));
    std::vector<BYTE> expected;
    // The canvas is stored bottom row first, so it is walked from row 47 up to match the order of
    // ScreenBytes.
    for (int y = 47; y >= 0; --y) {
        const BYTE* row = canvas.data() + static_cast<std::size_t>(y) * stride;
        expected.insert(expected.end(), row, row + 64 * 3);
    }
    EXPECT_EQ(ScreenBytes(session.View()), expected);
}

// A picture narrower than the view and taller: scrolling down 30 rows repaints the strip
// at the bottom through the region render, which must show what a repaint of the whole
// view at the new position shows there.
TEST(RegionRender, AStripExposedByScrollingEqualsTheSameRowsOfTheWholeView) {
    BitmapHandle picture = MakeRandomPicture(100, 400, 24, 6);
    RenderOptions options = ViewOfSize(160, 120);
    options.zoomSteps = -8;
    CRenderSession session(picture.get(), options);
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.RenderFrames());
    CHeadlessView& view = session.View();
    const CPoint start = view.ScrollPosition();
    // Taken after the frame, because a scroll bar that appears with it narrows the client area.
    const int width = CRect(view.ClientRect()).Width();
    const int height = CRect(view.ClientRect()).Height();

    // At this zoom the picture is about 64 x 257, so the view starts near row 68, and 30 rows more
    // still lie within the scroll range. A scroll cut short at the end would expose a smaller
    // strip.
    const CRect strip = session.Scroll(start.x, start.y + 30);
    ASSERT_EQ(strip, CRect(0, height - 30, width, height));
    EXPECT_TRUE(view.Scrolled());
    const std::vector<BYTE> afterScroll = ScreenBytes(view);

    view.Repaint(CRect(0, 0, width, height));
    const std::vector<BYTE> whole = ScreenBytes(view);
    EXPECT_EQ(Rows(afterScroll, width, height - 30, 30), Rows(whole, width, height - 30, 30));
    // Two grey strips would also compare equal, so the strip must show some of the picture.
    EXPECT_FALSE(AllGrey(Rows(whole, width, height - 30, 30)));
}

// A repaint narrower than the view, in the direction in which the picture fits, must put
// the picture where a repaint of the view's whole width puts it.
TEST(RegionRender, APartialRepaintShowsWhatAFullWidthRepaintShowsThere) {
    BitmapHandle picture = MakeRandomPicture(100, 400, 8, 7);
    RenderOptions options = ViewOfSize(160, 120);
    options.zoomSteps = -8;
    CRenderSession session(picture.get(), options);
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.RenderFrames());
    CHeadlessView& view = session.View();
    // The scroll moves the view off the rendered frame, so that both repaints below go through the
    // region render.
    session.Scroll(0, view.ScrollPosition().y + 7);
    const int width = CRect(view.ClientRect()).Width();
    view.Repaint(CRect(0, 10, width, 40));
    const std::vector<BYTE> fullWidth = ScreenBytes(view);
    EXPECT_FALSE(AllGrey(Rows(fullWidth, width, 10, 30)));

    view.Repaint(CRect(50, 10, 90, 40));
    // Comparing the whole screen also shows that the narrow repaint changed nothing outside its
    // rectangle.
    EXPECT_EQ(ScreenBytes(view), fullWidth);
}

// Until the worker has rendered the frame for a view that grew, the view shows grey where no
// canvas pixel lies, and where a region reaches past the scaled picture.
TEST(RegionRender, AViewLargerThanTheCanvasIsGreyBeyondIt) {
    BitmapHandle picture = MakeFlatPicture(100, 400, 24, 0x30);
    RenderOptions options = ViewOfSize(120, 100);
    options.scrollBar = 10;
    options.zoomSteps = -15;
    CRenderSession session(picture.get(), options);
    CHeadlessView& view = session.View();
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.RenderFrames());
    const DisplayState state = session.Worker().State();
    // The fit of 4 and fifteen steps in give a divisor near 0.958 and a picture of about 104 x
    // 418. Only the height overflows, so the vertical bar takes 10 of the 120 columns and the
    // height stays whole. The picture leaves a margin of 3 columns on each side of the canvas.
    ASSERT_EQ(state.canvasWidth, 110u);
    ASSERT_EQ(state.canvasHeight, 100u);
    // Only the view grows. No render message follows, so the worker's canvas stays 110 x 100.
    view.SetSize(200, 150);
    view.Repaint(CRect(view.ClientRect()));
    const int width = CRect(view.ClientRect()).Width();
    ASSERT_EQ(width, 190);

    // Looks up the first byte of a pixel, which is blue in FreeImage's order: x 50, y 5 in a view
    // 190 wide is byte (5 * 190 + 50) * 3 = 3000.
    auto blue = [width](const std::vector<BYTE>& screen, int x, int y) {
        return screen[(static_cast<std::size_t>(y) * width + x) * 3];
    };
    const std::vector<BYTE> framed = ScreenBytes(view);
    EXPECT_EQ(blue(framed, 50, 5), 0x30);
    EXPECT_EQ(blue(framed, 0, 5), 0xA0);     // beside the picture, inside the canvas
    EXPECT_EQ(blue(framed, 150, 5), 0xA0);   // right of the canvas
    EXPECT_EQ(blue(framed, 50, 120), 0xA0);  // below the canvas

    session.Scroll(0, view.ScrollPosition().y + 20);
    view.Repaint(CRect(view.ClientRect()));
    const std::vector<BYTE> regions = ScreenBytes(view);
    EXPECT_EQ(blue(regions, 50, 5), 0x30);
    EXPECT_EQ(blue(regions, 50, 120), 0x30);  // the region render reaches every row
    EXPECT_EQ(blue(regions, 0, 5), 0xA0);
    EXPECT_EQ(blue(regions, 150, 5), 0xA0);
    // The region render must keep the picture in the columns the canvas gave it. Centred anew in
    // 190 columns it would start near 43 and not at 3.
    EXPECT_EQ(Rows(regions, width, 0, 1), Rows(framed, width, 0, 1));
}

// The scroll comes first because a scrolled view needs the worker to render its regions. With the
// worker stopped, the repaint must fill with grey and not leave the picture drawn before.
TEST(RegionRender, AfterTheWorkerStoppedTheViewShowsGreyNotStalePixels) {
    BitmapHandle picture = MakeFlatPicture(100, 400, 24, 0x30);
    RenderOptions options = ViewOfSize(160, 120);
    options.zoomSteps = -8;
    CRenderSession session(picture.get(), options);
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.RenderFrames());
    session.Scroll(0, session.View().ScrollPosition().y + 10);
    session.Worker().Shutdown();
    session.View().Repaint(CRect(session.View().ClientRect()));
    EXPECT_TRUE(AllGrey(ScreenBytes(session.View())));
}

// Builds the worker by hand, since the frame has to outlive it to show what the destructor sent.
// The frame and the view are declared first because the worker holds pointers to both.
TEST(DisplayThread, DestructionBlanksTheZoomText) {
    BitmapHandle picture = MakeFlatPicture(20, 20, 8, 1);
    CHeadlessFrame frame;
    CHeadlessView view(64, 48, 17);
    auto worker = std::make_unique<CDisplayThread>(picture.get(), view.CanvasDC(), view.RegionDC(),
                                                   &frame, &view);
    view.SetWorker(worker.get());
    ASSERT_TRUE(worker->CreateThread());
    PostThreadMessage(worker->m_nThreadID, WM_DISPLAY_RENDER, 0, 1);
    WaitForThreadIdleHandlingSentMessages(*worker);
    EXPECT_EQ(frame.ShownDivisor(), 1.0f);
    worker->Shutdown();
    // The view lets go of the worker before it is destroyed, so that it never holds a dangling
    // pointer.
    view.SetWorker(nullptr);
    worker.reset();
    EXPECT_EQ(frame.ShownDivisor(), 0.0f);
    // One text came with the frame, and the second, with divisor 0, from the destruction.
    EXPECT_EQ(frame.ZoomMessages(), 2);
}

}  // namespace
