// Thread message queues and window handles, as the viewer's threads use them.
//
// Every thread that owns windows or a queue has two queues: posted messages and sent
// messages. Posting never waits. SendMessage to a window of another thread queues the call
// on the owner's sent-message queue and waits until the owner has handled it; the owner
// handles sent messages whenever it waits for messages (GetMessage, the thread-end wait of
// WinThread.h) and whenever its event loop calls ProcessPendingMessages.
#pragma once

#include "platform/WinTypes.h"

#include <functional>

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_USER = 0x0400;

class CWindowHandle;
using HWND = CWindowHandle*;

struct MSG {
    HWND hwnd = nullptr;
    UINT message = WM_NULL;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

DWORD GetCurrentThreadId();

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Waits for the next posted message of the calling thread, handling sent messages meanwhile.
// FALSE when the message is WM_QUIT.
BOOL GetMessage(MSG* message);
LRESULT DispatchMessage(const MSG* message);

// For a thread whose loop is not GetMessage (the GUI thread under Qt): handles every sent
// and posted message queued for the calling thread, without waiting.
void ProcessPendingMessages();
// Called, from whichever thread queued it, when a message arrives for the calling thread's
// queue; the GUI thread uses it to schedule ProcessPendingMessages from its event loop.
void SetQueueWakeHandler(std::function<void()> wake);

// The thread that shows dialogs. Set once by the application (or a test) at start-up.
void SetGuiThread(DWORD threadId);
DWORD GetGuiThreadId();
bool IsGuiThread();

// A window: owned by the thread that made it, which runs its WindowProc.
class CWindowHandle {
  public:
    CWindowHandle();
    virtual ~CWindowHandle();
    CWindowHandle(const CWindowHandle&) = delete;
    CWindowHandle& operator=(const CWindowHandle&) = delete;

    DWORD OwnerThreadId() const { return m_ownerThreadId; }
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;

    // The owner keeps this current; any thread may read it.
    void SetClientRect(const RECT& client);
    RECT ClientRect() const;

    // The part that InvalidateRect has marked and WM_PAINT has not yet repainted.
    RECT TakeInvalidRect();

  private:
    friend BOOL InvalidateRect(HWND, const RECT*, BOOL);
    friend BOOL UpdateWindow(HWND);
    struct State;
    State* m_state;
    DWORD m_ownerThreadId;
};

// Readable from any thread: the worker measures the view when it starts.
BOOL GetClientRect(HWND window, RECT* client);
// Marks the rectangle (the whole client area for null) for repainting; never waits.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
// Sends WM_PAINT to a window with a marked part and returns when it has repainted.
BOOL UpdateWindow(HWND window);
