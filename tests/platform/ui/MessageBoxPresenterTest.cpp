/*
 * Checks how AfxMessageBox reaches the screen once AfxWinInit has run, with a scripted responder
 * recording the boxes and their captions. On the GUI thread the box is shown within the call; from
 * another thread the call returns IDOK at once and the box waits for the event loop.
 */
#include "ScriptedResponder.h"
#include "ShellWaits.h"
#include "platform/thread/MessageBox.h"
#include "platform/ui/WinApp.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(MessageBoxPresenter, ShowsABoxOnTheGuiThreadWithTheApplicationsTitle) {
    CWinApp app("korvel");
    ScriptedResponder& responder = InstallScriptedResponder();
    AfxWinInit();
    EXPECT_EQ(AfxMessageBox("The file can not be opened", MB_OK), IDOK);
    ASSERT_EQ(responder.boxes.size(), 1u);
    EXPECT_EQ(responder.boxes[0].caption, "korvel");
}

TEST(MessageBoxPresenter, ABoxAskedForOnAnotherThreadDoesNotKeepThatThreadWaiting) {
    CWinApp app("korvel");
    ScriptedResponder& responder = InstallScriptedResponder();
    AfxWinInit();
    int answer = 0;
    std::thread worker(
        [&answer] { answer = AfxMessageBox("BMP a message while rendering", MB_OK); });
    // The GUI thread has not run its event loop: the worker came back all the same.
    worker.join();
    EXPECT_EQ(answer, IDOK);
    EXPECT_TRUE(responder.boxes.empty());
    // Lets the GUI thread process events until the queued box has been shown and recorded.
    EXPECT_TRUE(WaitUntil([&] { return responder.boxes.size() == 1; }));
    EXPECT_EQ(responder.boxes[0].text, "BMP a message while rendering");
    EXPECT_EQ(responder.boxes[0].caption, "korvel");
}

}  // namespace
