#include "platform/thread/MessageBox.h"

#include "platform/thread/CriticalSection.h"
#include "platform/thread/Messages.h"
#include "platform/thread/WinThread.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

struct ShownBox {
    std::string text;
    DWORD thread;
};

class MessageBoxTest : public testing::Test {
  protected:
    void SetUp() override {
        SetMessageBoxPresenter([this](const std::string& text, UINT) {
            shown.push_back({text, GetCurrentThreadId()});
            return IDOK;
        });
    }
    void TearDown() override {
        SetGuiThread(0);
        SetMessageBoxPresenter(nullptr);
    }
    std::vector<ShownBox> shown;
};

TEST_F(MessageBoxTest, WithoutAGuiThreadGoesStraightToThePresenter) {
    EXPECT_EQ(AfxMessageBox("The file can not be opened", MB_OK), IDOK);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "The file can not be opened");
}

TEST_F(MessageBoxTest, OnTheGuiThreadGoesStraightToThePresenter) {
    SetGuiThread(GetCurrentThreadId());
    EXPECT_EQ(AfxMessageBox("on the GUI thread"), IDOK);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].thread, GetCurrentThreadId());
}

// The worker asks for a box while holding a lock that the busy GUI thread is waiting for:
// the call must return without the GUI thread, which shows the box once it runs its loop.
TEST_F(MessageBoxTest, FromAWorkerReturnsAtOnceAndIsShownLaterOnTheGuiThread) {
    SetGuiThread(GetCurrentThreadId());
    CCriticalSection renderLock;
    int answer = 0;
    std::thread worker([&] {
        CSingleLock lock(renderLock);
        answer = AfxMessageBox("from the worker");
    });
    {
        CSingleLock lock(renderLock);  // busy until the worker lets go
    }
    worker.join();
    EXPECT_EQ(answer, IDOK);
    EXPECT_TRUE(shown.empty());
    ProcessPendingMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "from the worker");
    EXPECT_EQ(shown[0].thread, GetCurrentThreadId());
}

}  // namespace
