/*
 * Implements the per-thread queues and the waits between them. A registry maps ids to queues,
 * while a thread-local holder gives each thread its own and closes it at thread exit. Other
 * threads add work under the queue's lock and call Notify; the owner takes it out in Get or
 * ProcessPending, sent calls first, then posted items, then paints. A sender waits on its own
 * queue, where Complete delivers the result. Handlers, tasks and wake callbacks run with the
 * queue's lock released, and code that needs another queue's lock gives up its own first.
 */
#include "platform/thread/ThreadQueue.h"

#include <algorithm>
#include <unordered_map>

namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> queues;
    // Incremented before use, so the first id is 1 and 0 can mean no thread.
    DWORD lastId = 0;
};

// Never destroyed: threads may still look queues up while static objects are torn down.
Registry& TheRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

std::shared_ptr<ThreadQueue> Register() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto queue = std::make_shared<ThreadQueue>(++registry.lastId);
    registry.queues[queue->ThreadId()] = queue;
    return queue;
}

void Unregister(DWORD threadId) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.queues.erase(threadId);
}

// Closes the thread's queue when the thread ends, however it ends.
struct CurrentQueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~CurrentQueueHolder() {
        if (queue) {
            queue->Close();
        }
    }
};
thread_local CurrentQueueHolder currentQueue;

}  // namespace

ThreadQueue::ThreadQueue(DWORD threadId) : m_threadId(threadId) {}

std::shared_ptr<ThreadQueue> ThreadQueue::Current() {
    if (!currentQueue.queue) {
        currentQueue.queue = Register();
    }
    return currentQueue.queue;
}

std::shared_ptr<ThreadQueue> ThreadQueue::Find(DWORD threadId) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto found = registry.queues.find(threadId);
    return found == registry.queues.end() ? nullptr : found->second;
}

std::shared_ptr<ThreadQueue> ThreadQueue::CreateForNewThread() {
    return Register();
}

// Must come before anything that calls Current() on the new thread, which would otherwise register
// a second queue under another id.
void ThreadQueue::Adopt() {
    currentQueue.queue = shared_from_this();
}

void ThreadQueue::Close() {
    std::unique_lock lock(m_mutex);
    if (m_closed) {
        return;
    }
    m_closed = true;
    std::deque<std::shared_ptr<SentCall>> abandoned;
    // Pending calls are moved out under the lock but answered after it is released, because
    // Complete takes each sender's lock.
    abandoned.swap(m_sent);
    m_posted.clear();
    m_toPaint.clear();
    m_wakeHandler.reset();
    // Set before the watchers are woken, so that they find HasEnded() true.
    m_ended.store(true);
    lock.unlock();
    for (const auto& call : abandoned) {
        Complete(*call, 0);
    }
    Unregister(m_threadId);
    // WakeWatchers expects the lock held and takes it again before returning.
    lock.lock();
    WakeWatchers(lock);
}

bool ThreadQueue::Post(const MSG& message) {
    std::unique_lock lock(m_mutex);
    if (m_closed) {
        return false;
    }
    // An empty task marks the item as a message; the loops tell the two kinds apart by that.
    m_posted.push_back({message, {}});
    Notify(lock);
    return true;
}

bool ThreadQueue::PostTask(std::function<void()> task) {
    std::unique_lock lock(m_mutex);
    if (m_closed) {
        return false;
    }
    m_posted.push_back({{}, std::move(task)});
    Notify(lock);
    return true;
}

LRESULT ThreadQueue::Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto call = std::make_shared<SentCall>(
        SentCall{window, message, wParam, lParam, ThreadQueue::Current()});
    {
        std::unique_lock lock(m_mutex);
        // Checked under the lock that Close takes: a call either gets in before closing and is
        // answered 0 there, or is turned away here.
        if (m_closed) {
            return 0;
        }
        m_sent.push_back(call);
        Notify(lock);
    }
    // Waiting on the sender's queue lets it answer calls sent back to it, so two threads sending
    // to each other do not deadlock.
    call->sender->WaitHandlingSent([&call] { return call->done; });
    return call->result;
}

void ThreadQueue::MarkForPaint(HWND window) {
    std::unique_lock lock(m_mutex);
    if (m_closed) {
        return;
    }
    // A window is listed once, so several marks before its paint give one WM_PAINT.
    if (std::find(m_toPaint.begin(), m_toPaint.end(), window) == m_toPaint.end()) {
        m_toPaint.push_back(window);
    }
    Notify(lock);
}

void ThreadQueue::ForgetWindow(HWND window) {
    std::lock_guard lock(m_mutex);
    std::erase(m_toPaint, window);
}

BOOL ThreadQueue::Get(MSG* message) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!m_sent.empty()) {
            HandleNextSent(lock);
        } else if (!m_posted.empty()) {
            PostedItem item = std::move(m_posted.front());
            m_posted.pop_front();
            // Tasks run here and the loop goes on; only messages are returned to the caller.
            if (!item.task) {
                *message = item.message;
                return message->message != WM_QUIT;
            }
            lock.unlock();
            item.task();
            lock.lock();
        } else if (!m_toPaint.empty()) {
            *message = MSG{m_toPaint.front(), WM_PAINT, 0, 0};
            // Removed before the paint is handled, so a mark made during painting asks for
            // another.
            m_toPaint.erase(m_toPaint.begin());
            return TRUE;
        } else {
            m_idle.store(true);
            WakeWatchers(lock);
            // WakeWatchers let go of the lock, so work may have arrived already; the predicate
            // sees it and does not sleep.
            m_changed.wait(lock, [this] { return HasWork(); });
            m_idle.store(false);
        }
    }
}

BOOL ThreadQueue::ProcessPending() {
    BOOL keepRunning = TRUE;
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!m_sent.empty()) {
            HandleNextSent(lock);
            continue;
        }
        if (!m_posted.empty()) {
            PostedItem item = std::move(m_posted.front());
            m_posted.pop_front();
            lock.unlock();
            if (item.task) {
                item.task();
            } else if (item.message.message == WM_QUIT) {
                // Quitting is only noted: the rest of the queue is still handled before FALSE is
                // returned.
                keepRunning = FALSE;
            } else {
                DispatchMessage(&item.message);
            }
        } else if (!m_toPaint.empty()) {
            HWND window = m_toPaint.front();
            m_toPaint.erase(m_toPaint.begin());
            lock.unlock();
            window->HandleMessage(WM_PAINT, 0, 0);
        } else {
            return keepRunning;
        }
        lock.lock();
    }
}

bool ThreadQueue::TakeNextPosted(MSG* message, UINT first, UINT last) {
    std::lock_guard lock(m_mutex);
    // Only the front item is considered, which keeps the order. With messages A, B, A queued,
    // asking for A succeeds once and then fails at B.
    if (m_posted.empty() || m_posted.front().task) {
        return false;
    }
    const MSG& next = m_posted.front().message;
    if (next.message < first || next.message > last) {
        return false;
    }
    *message = next;
    m_posted.pop_front();
    return true;
}

void ThreadQueue::WaitHandlingSent(const std::function<bool()>& done) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!m_sent.empty()) {
            HandleNextSent(lock);
        } else if (done()) {
            return;
        } else {
            // The lock is held from the done() test until the wait begins, and Wake takes the same
            // lock, so no wake-up falls between them. A spurious one just repeats the loop.
            m_changed.wait(lock);
        }
    }
}

void ThreadQueue::Wake() {
    std::lock_guard lock(m_mutex);
    m_changed.notify_all();
}

void ThreadQueue::AddWatcher(const std::shared_ptr<ThreadQueue>& watcher) {
    std::lock_guard lock(m_mutex);
    m_watchers.push_back(watcher);
}

void ThreadQueue::RemoveWatcher(const std::shared_ptr<ThreadQueue>& watcher) {
    std::lock_guard lock(m_mutex);
    // Removes one entry, so a watcher added twice must be removed twice.
    auto found = std::find(m_watchers.begin(), m_watchers.end(), watcher);
    if (found != m_watchers.end()) {
        m_watchers.erase(found);
    }
}

void ThreadQueue::SetWakeHandler(std::function<void()> wake) {
    std::lock_guard lock(m_mutex);
    // Shared ownership lets Notify keep the handler alive after unlocking, even if it is replaced
    // meanwhile.
    m_wakeHandler = wake ? std::make_shared<std::function<void()>>(std::move(wake)) : nullptr;
}

// The lock is released before the wake handler runs: it may call back into the queues.
void ThreadQueue::Notify(std::unique_lock<std::mutex>& lock) {
    // Cleared by the poster, so the queue stops looking idle before its owner has woken.
    m_idle.store(false);
    m_changed.notify_all();
    auto wake = m_wakeHandler;
    lock.unlock();
    if (wake) {
        (*wake)();
    }
}

// Runs the oldest sent message without our lock, which the sender's window may need.
void ThreadQueue::HandleNextSent(std::unique_lock<std::mutex>& lock) {
    const auto call = m_sent.front();
    // Taken off before it runs, so a nested wait inside the handler cannot run it again.
    m_sent.pop_front();
    lock.unlock();
    Complete(*call, call->window->HandleMessage(call->message, call->wParam, call->lParam));
    lock.lock();
}

void ThreadQueue::Complete(SentCall& call, LRESULT result) {
    // Result and flag are written under the lock the sender holds while testing done. The caller
    // must not hold its own queue's lock here.
    std::lock_guard lock(call.sender->m_mutex);
    call.result = result;
    call.done = true;
    call.sender->m_changed.notify_all();
}

// Watchers take their own locks to be woken, never ours, so ours is released first.
void ThreadQueue::WakeWatchers(std::unique_lock<std::mutex>& lock) {
    // Copied because the list may change while the lock is released.
    auto watchers = m_watchers;
    lock.unlock();
    for (const auto& watcher : watchers) {
        watcher->Wake();
    }
    lock.lock();
}

bool ThreadQueue::HasWork() const {
    return !m_sent.empty() || !m_posted.empty() || !m_toPaint.empty();
}
