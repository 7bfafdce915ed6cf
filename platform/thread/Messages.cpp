/*
 * Puts the message functions on top of ThreadQueue. Calls that name a thread or window look its
 * queue up and report failure when there is none. Calls about the calling thread use
 * ThreadQueue::Current(), which makes the queue when needed. The only state kept here is the GUI
 * thread's id, where 0 means not set.
 */
#include "platform/thread/Messages.h"

#include "platform/thread/ThreadQueue.h"

#include <atomic>

namespace {

std::atomic<DWORD> guiThreadId{0};

// The returned pointer keeps the queue alive during the call, even if its thread ends meanwhile.
std::shared_ptr<ThreadQueue> OwnerQueue(HWND window) {
    return window ? ThreadQueue::Find(window->OwnerThreadId()) : nullptr;
}

}  // namespace

DWORD GetCurrentThreadId() {
    // Ids come from the queue registry, not the system, so merely asking gives the thread a queue.
    return ThreadQueue::Current()->ThreadId();
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    auto queue = ThreadQueue::Find(threadId);
    return queue && queue->Post(MSG{nullptr, message, wParam, lParam});
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto queue = OwnerQueue(window);
    return queue && queue->Post(MSG{window, message, wParam, lParam});
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window) {
        return 0;
    }
    // A direct call runs at once, ahead of anything already queued for this thread.
    if (window->OwnerThreadId() == GetCurrentThreadId()) {
        return window->HandleMessage(message, wParam, lParam);
    }
    auto queue = OwnerQueue(window);
    return queue ? queue->Send(window, message, wParam, lParam) : 0;
}

BOOL GetMessage(MSG* message) {
    return ThreadQueue::Current()->Get(message);
}

BOOL TakeNextPostedMessage(MSG* message, UINT first, UINT last) {
    return message && ThreadQueue::Current()->TakeNextPosted(message, first, last);
}

LRESULT DispatchMessage(const MSG* message) {
    if (!message || !message->hwnd) {
        return 0;
    }
    return message->hwnd->HandleMessage(message->message, message->wParam, message->lParam);
}

BOOL ProcessPendingMessages() {
    return ThreadQueue::Current()->ProcessPending();
}

void SetQueueWakeHandler(std::function<void()> wake) {
    ThreadQueue::Current()->SetWakeHandler(std::move(wake));
}

void SetGuiThread(DWORD threadId) {
    guiThreadId.store(threadId);
}

DWORD GetGuiThreadId() {
    return guiThreadId.load();
}

bool IsGuiThread() {
    const DWORD gui = GetGuiThreadId();
    // Testing for 0 first avoids making a queue for the caller when no GUI thread is set.
    return gui != 0 && gui == GetCurrentThreadId();
}

BOOL PostThreadTask(DWORD threadId, std::function<void()> task) {
    auto queue = ThreadQueue::Find(threadId);
    return queue && queue->PostTask(std::move(task));
}
