/*
 * Exercises posting, sending, waiting, quitting and repainting across threads. RecordingWindow and
 * RecordingThread write down what they handle, and the tests compare those records at points where
 * the recording thread is known to have finished or to be waiting. A call sent to a window runs on
 * the thread that created it, so a test that waits for a worker must go on handling sent calls.
 * Posted messages stay queued until the owner runs its loop. The tests share one thread and its
 * queue, so what a test posts there it also takes out again.
 */
#include "platform/thread/Messages.h"
#include "platform/thread/WinThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr UINT WM_TEST_RECORD = WM_USER + 100;
constexpr UINT WM_TEST_SEND_BACK = WM_USER + 101;
// It has no entry in RecordingThread's message map, so it must leave no trace in handled.
constexpr UINT WM_TEST_UNMAPPED = WM_USER + 102;

// A window on the test's thread that records what reaches it and where.
class RecordingWindow : public CWindowHandle {
  public:
    // Answers with ten times wParam, so that a sender can recognise the reply to its own call: 4
    // gives 40. The thread is noted before the branch, so paints are included.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM) override {
        threads.push_back(GetCurrentThreadId());
        if (message == WM_PAINT) {
            painted.push_back(TakeInvalidRect());
            return 0;
        }
        received.push_back(static_cast<int>(wParam));
        return static_cast<LRESULT>(wParam) * 10;
    }
    // These records have no lock. They are read on the owning thread, or by a worker whose call
    // into the window has just returned.
    std::vector<int> received;
    std::vector<DWORD> threads;
    std::vector<RECT> painted;
};

// A thread whose message map records WM_TEST_RECORD and, on WM_TEST_SEND_BACK, runs the
// action it was given (which may send to the test thread's windows).
class RecordingThread : public CWinThread {
  public:
    explicit RecordingThread(std::function<void()> action = {}) : m_action(std::move(action)) {}

    BOOL InitInstance() override {
        // The -1 marks the start, so its place in the list shows that InitInstance ran before the
        // first message.
        handled.push_back(-1);
        return TRUE;
    }
    const ThreadMessageMap* GetMessageMap() const override {
        // The table is static because the returned map points to it and is used after this call
        // returns.
        static const ThreadMessageMapEntry entries[] = {
            {WM_TEST_RECORD, static_cast<ThreadMessageHandler>(&RecordingThread::OnRecord)},
            {WM_TEST_SEND_BACK, static_cast<ThreadMessageHandler>(&RecordingThread::OnSendBack)},
        };
        static const ThreadMessageMap map{entries, std::size(entries)};
        return &map;
    }

    std::vector<int> handled;  // read by the test only after the thread has ended or idled

  private:
    void OnRecord(WPARAM wParam, LPARAM) { handled.push_back(static_cast<int>(wParam)); }
    void OnSendBack(WPARAM, LPARAM) {
        // Calling an empty std::function throws, and threads made without an action hold one.
        if (m_action) {
            m_action();
        }
    }
    std::function<void()> m_action;
};

// The quit is queued behind earlier messages, so those are still handled. The wait must serve sent
// calls: a worker inside SendMessage to this thread could not finish if this thread merely
// blocked.
void StopAndWait(CWinThread& thread) {
    PostThreadMessage(thread.m_nThreadID, WM_QUIT, 0, 0);
    WaitForThreadHandlingSentMessages(thread);
}

TEST(ThreadMessages, AreHandledInPostedOrderAfterInitInstanceAndEndWithQuit) {
    RecordingThread thread;
    ASSERT_TRUE(thread.CreateThread());
    for (int i = 1; i <= 5; ++i) {
        ASSERT_TRUE(PostThreadMessage(thread.m_nThreadID, WM_TEST_RECORD, i, 0));
        // The post succeeds although nothing handles it; the 100 added would make a stray record
        // stand out.
        ASSERT_TRUE(PostThreadMessage(thread.m_nThreadID, WM_TEST_UNMAPPED, 100 + i, 0));
    }
    StopAndWait(thread);
    EXPECT_TRUE(thread.HasEnded());
    EXPECT_EQ(thread.handled, (std::vector<int>{-1, 1, 2, 3, 4, 5}));
    // Once the thread has ended a post reports failure.
    EXPECT_FALSE(PostThreadMessage(thread.m_nThreadID, WM_TEST_RECORD, 6, 0));
}

TEST(ThreadMessages, MessagesBehindTheQuitAreNotHandled) {
    RecordingThread thread;
    ASSERT_TRUE(thread.CreateThread());
    PostThreadMessage(thread.m_nThreadID, WM_TEST_RECORD, 1, 0);
    PostThreadMessage(thread.m_nThreadID, WM_QUIT, 0, 0);
    // The result is not checked, because the thread may already have taken the quit and ended.
    PostThreadMessage(thread.m_nThreadID, WM_TEST_RECORD, 2, 0);
    WaitForThreadHandlingSentMessages(thread);
    EXPECT_EQ(thread.handled, (std::vector<int>{-1, 1}));
}

TEST(ThreadMessages, GetMessageReturnsFalseForQuit) {
    PostThreadMessage(GetCurrentThreadId(), WM_TEST_RECORD, 7, 0);
    PostThreadMessage(GetCurrentThreadId(), WM_QUIT, 0, 0);
    MSG message;
    EXPECT_TRUE(GetMessage(&message));
    EXPECT_EQ(message.message, WM_TEST_RECORD);
    EXPECT_EQ(message.wParam, 7u);
    // This call also removes the quit from the shared queue, so later tests do not meet it.
    EXPECT_FALSE(GetMessage(&message));
}

TEST(SendMessage, ToAWindowOfTheCallingThreadRunsDirectly) {
    RecordingWindow window;
    // No message loop runs here, so the result can only come from a direct call.
    EXPECT_EQ(SendMessage(&window, WM_TEST_RECORD, 4, 0), 40);
    EXPECT_EQ(window.received, std::vector<int>{4});
    EXPECT_EQ(window.threads, std::vector<DWORD>{GetCurrentThreadId()});
}

TEST(SendMessage, FromAWorkerRunsOnTheOwnerWhileItWaitsForTheWorkerToEnd) {
    RecordingWindow window;
    std::vector<LRESULT> results;
    RecordingThread thread([&] {
        results.push_back(SendMessage(&window, WM_TEST_RECORD, 1, 0));
        // Posted between the two sends on purpose: if the wait also handled posted messages, the
        // window would record 3 before 2.
        PostMessage(&window, WM_TEST_RECORD, 3, 0);
        results.push_back(SendMessage(&window, WM_TEST_RECORD, 2, 0));
    });
    ASSERT_TRUE(thread.CreateThread());
    PostThreadMessage(thread.m_nThreadID, WM_TEST_SEND_BACK, 0, 0);
    StopAndWait(thread);

    // The wait handles sent calls only; the posted message waits for the owner's loop.
    EXPECT_EQ(results, (std::vector<LRESULT>{10, 20}));
    EXPECT_EQ(window.received, (std::vector<int>{1, 2}));
    EXPECT_EQ(window.threads, (std::vector<DWORD>{GetCurrentThreadId(), GetCurrentThreadId()}));
    ProcessPendingMessages();
    EXPECT_EQ(window.received, (std::vector<int>{1, 2, 3}));
}

TEST(SendMessage, ToAWindowWhoseOwnerHasEndedReturnsZero) {
    std::unique_ptr<RecordingWindow> window;
    // Creating the window on this short-lived thread makes that thread its owner, while the object
    // itself outlives it.
    std::thread owner([&] { window = std::make_unique<RecordingWindow>(); });
    owner.join();
    // The send has to give up with 0, since no thread is left to answer it.
    EXPECT_EQ(SendMessage(window.get(), WM_TEST_RECORD, 5, 0), 0);
    EXPECT_FALSE(PostMessage(window.get(), WM_TEST_RECORD, 5, 0));
    EXPECT_TRUE(window->received.empty());
}

TEST(ProcessPendingMessages, WakesTheOwnerAndHandlesSentThenPostedMessages) {
    RecordingWindow window;
    // Atomic because the handler may run on the sending thread while this thread reads the count.
    std::atomic<int> wakes{0};
    SetQueueWakeHandler([&] { ++wakes; });
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        PostMessage(&window, WM_TEST_RECORD, 1, 0);
        // Blocks until the loop below has run the call, so sent becomes true only after the window
        // has recorded 2.
        SendMessage(&window, WM_TEST_RECORD, 2, 0);
        sent = true;
    });
    // The loop that a Qt event loop would run, woken by the handler; it starts once both
    // messages are queued, so the sent one must come first.
    while (!sent) {
        // Waiting for two wakes ensures both messages are queued. Processing after the first could
        // handle the posted 1 early and give 1, 2.
        if (wakes >= 2) {
            ProcessPendingMessages();
        }
        std::this_thread::yield();
    }
    sender.join();
    // The handler refers to the local counter, so it is removed before that goes out of scope.
    SetQueueWakeHandler(nullptr);
    EXPECT_GE(wakes.load(), 2);
    EXPECT_EQ(window.received, (std::vector<int>{2, 1}));
}

TEST(TakeNextPostedMessage, TakesOnlyTheMessagesAskedForWhileTheyComeNext) {
    constexpr UINT kStep = WM_USER + 40;
    constexpr UINT kOther = WM_USER + 41;
    const DWORD self = GetCurrentThreadId();
    for (const auto& [message, wParam] :
         {std::pair{kStep, 1}, {kStep, 2}, {kOther, 3}, {kStep, 4}}) {
        PostThreadMessage(self, message, static_cast<WPARAM>(wParam), 0);
    }
    MSG taken;
    std::vector<WPARAM> steps;
    // The loop ends at kOther, although another kStep is queued behind it: only the head of the
    // queue is considered.
    while (TakeNextPostedMessage(&taken, kStep, kStep)) {
        steps.push_back(taken.wParam);
    }
    EXPECT_EQ(steps, (std::vector<WPARAM>{1, 2}));
    // The other message stays first, and order is kept behind it.
    ASSERT_TRUE(GetMessage(&taken));
    EXPECT_EQ(taken.message, kOther);
    // Both ends of the range count, so kStep to kOther accepts either; the message left is the
    // step with 4.
    ASSERT_TRUE(TakeNextPostedMessage(&taken, kStep, kOther));
    EXPECT_EQ(taken.wParam, 4u);
    EXPECT_FALSE(TakeNextPostedMessage(&taken, kStep, kOther));
}

TEST(UpdateWindow, FromAWorkerReturnsAfterTheOwnerRepaintedTheMarkedPart) {
    RecordingWindow window;
    window.SetClientRect({0, 0, 100, 50});
    std::vector<std::size_t> paintsSeenByWorker;
    RecordingThread thread([&] {
        const RECT part{10, 20, 30, 40};
        InvalidateRect(&window, &part, FALSE);
        UpdateWindow(&window);
        // The read needs no lock: UpdateWindow has returned, and the owner is back to waiting for
        // the next sent call.
        paintsSeenByWorker.push_back(window.painted.size());
        UpdateWindow(&window);  // nothing marked: no paint
        paintsSeenByWorker.push_back(window.painted.size());
    });
    ASSERT_TRUE(thread.CreateThread());
    PostThreadMessage(thread.m_nThreadID, WM_TEST_SEND_BACK, 0, 0);
    StopAndWait(thread);
    // Would bring out a paint left pending; the count of one below shows that UpdateWindow used up
    // the mark.
    ProcessPendingMessages();
    EXPECT_EQ(paintsSeenByWorker, (std::vector<std::size_t>{1, 1}));
    ASSERT_EQ(window.painted.size(), 1u);
    EXPECT_EQ(CRect(window.painted[0]), CRect(10, 20, 30, 40));
}

TEST(InvalidateRect, MarksTheUnionClippedToTheClientAreaForTheNextPaint) {
    RecordingWindow window;
    window.SetClientRect({0, 0, 100, 50});
    const RECT a{10, 10, 20, 20};
    // Reaches past the client area: the union with a is (10, 10, 200, 300), which the 100 x 50
    // client area cuts to (10, 10, 100, 50).
    const RECT b{90, 40, 200, 300};
    InvalidateRect(&window, &a, FALSE);
    InvalidateRect(&window, &b, FALSE);
    ProcessPendingMessages();
    ASSERT_EQ(window.painted.size(), 1u);
    EXPECT_EQ(CRect(window.painted[0]), CRect(10, 10, 100, 50));
    // A null rectangle marks the whole client area.
    InvalidateRect(&window, nullptr, FALSE);
    ProcessPendingMessages();
    ASSERT_EQ(window.painted.size(), 2u);
    EXPECT_EQ(CRect(window.painted[1]), CRect(0, 0, 100, 50));
}

TEST(WaitForThreadIdle, ReturnsOnceEveryPostedMessageIsHandled) {
    RecordingWindow window;
    RecordingThread thread([&] { SendMessage(&window, WM_TEST_RECORD, 9, 0); });
    ASSERT_TRUE(thread.CreateThread());
    for (int round = 0; round < 20; ++round) {
        PostThreadMessage(thread.m_nThreadID, WM_TEST_RECORD, round, 0);
        PostThreadMessage(thread.m_nThreadID, WM_TEST_SEND_BACK, 0, 0);
        WaitForThreadIdleHandlingSentMessages(thread);
        // The start marker adds one: after round 0 there are 2 entries in handled, after round 19
        // there are 21. The window has no such marker and holds one fewer.
        ASSERT_EQ(thread.handled.size(), static_cast<std::size_t>(round) + 2);
        ASSERT_EQ(window.received.size(), static_cast<std::size_t>(round) + 1);
    }
    StopAndWait(thread);
}

TEST(ClientRect, IsReadableFromAnotherThread) {
    RecordingWindow window;
    window.SetClientRect({0, 0, 1280, 900});
    RECT measured{};
    // The owner sits in join and handles no messages meanwhile, so the read must not depend on its
    // answer.
    std::thread reader([&] { GetClientRect(&window, &measured); });
    reader.join();
    EXPECT_EQ(CRect(measured), CRect(0, 0, 1280, 900));
}

}  // namespace
