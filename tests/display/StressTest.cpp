#include "display/DisplayThread.h"

#include "platform/thread/WinThread.h"
#include "support/TestPictures.h"
#include "tools/RenderSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace {

// The GUI side paints, scrolls and region-renders in a loop while wheel steps, fits and mode
// changes reach the worker; the worker is then stopped with renders still queued. Passing
// means no deadlock, and under the thread sanitizer no race.
TEST(DisplayStress, PaintsAndRequestsInterleaveAndShutdownStopsAMidRenderWorker) {
    BitmapHandle picture = MakeRandomPicture(240, 180, 24, 11);
    RenderOptions options;
    options.viewWidth = 96;
    options.viewHeight = 72;
    CRenderSession session(picture.get(), options);
    ASSERT_TRUE(session.Start());
    CHeadlessView& view = session.View();
    const DWORD worker = session.Worker().m_nThreadID;
    PostThreadMessage(worker, WM_DISPLAY_RENDER, 0, 1);

    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        switch (random() % 6) {
            case 0:
                view.Wheel(random() % 2 == 0);
                break;
            case 1:
                PostThreadMessage(worker, WM_DISPLAY_ZOOM, 0, 1);
                break;
            case 2:
                PostThreadMessage(worker, WM_DISPLAY_RENDER, 1, 1 + random() % 9);
                break;
            case 3:
                view.ScrollTo(static_cast<int>(random() % 400), static_cast<int>(random() % 400));
                break;
            default:
                view.Repaint(CRect(static_cast<LONG>(random() % 50),
                                   static_cast<LONG>(random() % 40), 96, 72));
                break;
        }
        ProcessPendingMessages();
    }

    // Stop the worker while a render waits in its presenting phase for this thread: the
    // wake handler tells when its first message has arrived.
    WaitForThreadIdleHandlingSentMessages(session.Worker());
    std::atomic<bool> woken{false};
    SetQueueWakeHandler([&woken] { woken = true; });
    for (int i = 0; i < 5; ++i) {
        PostThreadMessage(worker, WM_DISPLAY_RENDER, 1, 1);
    }
    while (!woken) {
        std::this_thread::yield();
    }
    const int zoomTexts = session.Frame().ZoomMessages();
    session.Worker().Shutdown();
    SetQueueWakeHandler(nullptr);
    EXPECT_TRUE(session.Worker().HasEnded());
    EXPECT_EQ(session.Frame().ZoomMessages(), zoomTexts + 1);
    view.Repaint(CRect(view.ClientRect()));
}

}  // namespace
