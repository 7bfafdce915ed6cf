/*
 * Runs a worker thread with its own message queue and lets another thread wait for it while still
 * handling messages sent to the waiter. CreateThread makes the queue on the calling thread, then
 * starts a std::thread that adopts it, runs InitInstance and Run, and closes it. The CWinThread
 * and the running thread share the queue, and HasEnded reads the thread's end from it. The two
 * wait functions register the caller's queue as a watcher of the target for as long as they wait.
 */
#include "platform/thread/WinThread.h"

#include "platform/thread/ThreadQueue.h"

#include <functional>
#include <system_error>
#include <thread>

struct CWinThread::State {
    std::shared_ptr<ThreadQueue> queue;
    std::thread thread;
};

namespace {

void WaitHandlingSentUntil(const std::shared_ptr<ThreadQueue>& target,
                           const std::function<bool()>& done) {
    auto self = ThreadQueue::Current();
    target->AddWatcher(self);
    self->WaitHandlingSent(done);
    target->RemoveWatcher(self);
}

}  // namespace

CWinThread::CWinThread() : m_state(std::make_unique<State>()) {}

CWinThread::~CWinThread() {
    if (m_state->thread.joinable()) {
        if (!m_state->queue->HasEnded()) {
            PostThreadMessage(m_nThreadID, WM_QUIT, 0, 0);
        }
        m_state->thread.join();
    }
}

BOOL CWinThread::CreateThread(DWORD, UINT, void*) {
    // A queue that is already set, even one left by a failed start, refuses another start, so an
    // object runs at most one thread.
    if (m_state->queue) {
        return FALSE;
    }
    auto queue = ThreadQueue::CreateForNewThread();
    m_state->queue = queue;
    m_nThreadID = queue->ThreadId();
    try {
        // The lambda holds its own reference to the queue, but it also uses this, so the object
        // has to outlive the thread.
        m_state->thread = std::thread([this, queue] {
            queue->Adopt();
            if (InitInstance()) {
                Run();
            } else {
                // Run calls ExitInstance itself; this branch makes the call for a thread whose
                // loop never starts.
                ExitInstance();
            }
            queue->Close();
        });
    } catch (const std::system_error&) {
        queue->Close();
        return FALSE;
    }
    return TRUE;
}

BOOL CWinThread::InitInstance() {
    return TRUE;
}

int CWinThread::Run() {
    MSG message;
    while (GetMessage(&message)) {
        if (message.hwnd) {
            DispatchMessage(&message);
        } else {
            DispatchThreadMessage(message);
        }
    }
    return ExitInstance();
}

int CWinThread::ExitInstance() {
    return 0;
}

const ThreadMessageMap* CWinThread::GetMessageMap() const {
    return nullptr;
}

bool CWinThread::HasEnded() const {
    return m_state->queue && m_state->queue->HasEnded();
}

void CWinThread::DispatchThreadMessage(const MSG& message) {
    const ThreadMessageMap* map = GetMessageMap();
    if (!map) {
        return;
    }
    for (std::size_t i = 0; i < map->count; ++i) {
        if (map->entries[i].message == message.message) {
            (this->*map->entries[i].handler)(message.wParam, message.lParam);
            return;
        }
    }
}

void WaitForThreadHandlingSentMessages(CWinThread& thread) {
    auto target = thread.m_state->queue;
    if (!target) {
        return;
    }
    WaitHandlingSentUntil(target, [&target] { return target->HasEnded(); });
    // The queue can report the end while the thread is still returning, so the thread is joined as
    // well; joinable lets a second call pass.
    if (thread.m_state->thread.joinable()) {
        thread.m_state->thread.join();
    }
}

void WaitForThreadIdleHandlingSentMessages(CWinThread& thread) {
    auto target = thread.m_state->queue;
    if (!target) {
        return;
    }
    WaitHandlingSentUntil(target, [&target] { return target->IsIdle() || target->HasEnded(); });
}
