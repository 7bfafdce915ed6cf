// One thread's queues: posted messages and tasks, sent calls, and the windows it owes a
// paint. Internal to platform/thread; the rest of the program goes through Messages.h.
#pragma once

#include "platform/thread/Messages.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class ThreadQueue : public std::enable_shared_from_this<ThreadQueue> {
  public:
    explicit ThreadQueue(DWORD threadId);

    // The calling thread's queue, made and registered on first use.
    static std::shared_ptr<ThreadQueue> Current();
    // Null when no thread of that id has a queue (never had one, or has ended).
    static std::shared_ptr<ThreadQueue> Find(DWORD threadId);
    // A registered queue for a thread about to start, so posts are taken before it runs.
    static std::shared_ptr<ThreadQueue> CreateForNewThread();

    DWORD ThreadId() const { return m_threadId; }
    // Makes this the calling thread's queue; called first thing on a new thread.
    void Adopt();
    // The owner is ending: later posts fail, waiting senders get 0, watchers wake.
    void Close();

    bool Post(const MSG& message);
    bool PostTask(std::function<void()> task);
    // From another thread: queues the call and waits, handling the caller's own sent calls.
    LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void MarkForPaint(HWND window);
    void ForgetWindow(HWND window);

    // Owner only. Get blocks; FALSE for WM_QUIT. ProcessPending never blocks; FALSE when it
    // took a WM_QUIT.
    BOOL Get(MSG* message);
    BOOL ProcessPending();
    // Owner only: the next posted message when it lies in [first, last]; never a task.
    bool TakeNextPosted(MSG* message, UINT first, UINT last);
    // Owner only: handles sent calls until done() holds. done() runs under this queue's lock
    // and may read only state whose writer calls Wake() on this queue afterwards.
    void WaitHandlingSent(const std::function<bool()>& done);
    void Wake();

    // Watchers are woken when this thread becomes idle or ends.
    void AddWatcher(const std::shared_ptr<ThreadQueue>& watcher);
    void RemoveWatcher(const std::shared_ptr<ThreadQueue>& watcher);
    // Waiting in Get with nothing queued.
    bool IsIdle() const { return m_idle.load(); }
    bool HasEnded() const { return m_ended.load(); }

    void SetWakeHandler(std::function<void()> wake);

  private:
    struct SentCall {
        HWND window;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        std::shared_ptr<ThreadQueue> sender;
        LRESULT result = 0;
        bool done = false;  // guarded by the sender's lock
    };
    struct PostedItem {
        MSG message;
        std::function<void()> task;
    };

    void Notify(std::unique_lock<std::mutex>& lock);
    void HandleNextSent(std::unique_lock<std::mutex>& lock);
    void Complete(SentCall& call, LRESULT result);
    void WakeWatchers(std::unique_lock<std::mutex>& lock);
    bool HasWork() const;

    const DWORD m_threadId;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<PostedItem> m_posted;
    std::deque<std::shared_ptr<SentCall>> m_sent;
    std::vector<HWND> m_toPaint;
    std::vector<std::shared_ptr<ThreadQueue>> m_watchers;
    std::shared_ptr<std::function<void()>> m_wakeHandler;
    bool m_closed = false;
    std::atomic<bool> m_idle{false};
    std::atomic<bool> m_ended{false};
};
