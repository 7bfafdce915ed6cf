// Threads with a message loop and a message map for thread messages.
#pragma once

#include "platform/thread/Messages.h"

#include <cstddef>
#include <memory>

class CWinThread;
using ThreadMessageHandler = void (CWinThread::*)(WPARAM, LPARAM);

struct ThreadMessageMapEntry {
    UINT message;
    ThreadMessageHandler handler;
};

struct ThreadMessageMap {
    const ThreadMessageMapEntry* entries;
    std::size_t count;
};

class CWinThread {
  public:
    CWinThread();
    // The owner ends the thread first (WM_QUIT and a wait); a thread still running here is
    // asked to quit and joined, as a last resort.
    virtual ~CWinThread();
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    // Starts the thread; returns once its queue takes posted messages. FALSE when the
    // system cannot start a thread.
    BOOL CreateThread(DWORD createFlags = 0, UINT stackSize = 0, void* security = nullptr);

    // Runs on the new thread before its loop; FALSE ends the thread at once.
    virtual BOOL InitInstance();
    // The loop: GetMessage, then the message map or the window, until WM_QUIT.
    virtual int Run();
    virtual int ExitInstance();

    virtual const ThreadMessageMap* GetMessageMap() const;

    bool HasEnded() const;

    DWORD m_nThreadID = 0;

  private:
    friend void WaitForThreadHandlingSentMessages(CWinThread& thread);
    friend void WaitForThreadIdleHandlingSentMessages(CWinThread& thread);

    void DispatchThreadMessage(const MSG& message);

    struct State;
    std::unique_ptr<State> m_state;
};

// Waits until the thread has ended, handling the messages that other threads send to the
// calling thread's windows meanwhile, so a thread that sends to the waiter can finish.
void WaitForThreadHandlingSentMessages(CWinThread& thread);
// The same, until the thread has taken every message posted to it so far and waits for the
// next one (or has ended): a driver that posts requests learns they are all handled.
void WaitForThreadIdleHandlingSentMessages(CWinThread& thread);
