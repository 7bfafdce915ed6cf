// Thread message queues, as the viewer's threads use them.
//
// Every thread that owns windows or a queue has two queues: posted messages and sent
// messages. Posting never waits. SendMessage to a window of another thread queues the call
// on the owner's sent-message queue and waits until the owner has handled it, handling the
// calls sent to the waiting thread meanwhile; to a window of the calling thread it runs the
// window's procedure directly. The owner handles sent messages whenever it waits for
// messages (GetMessage, the waits of WinThread.h) and whenever its event loop calls
// ProcessPendingMessages. A thread's queue is made the first time it calls any of these.
#pragma once

#include "platform/WinTypes.h"
#include "platform/thread/WindowHandle.h"

#include <functional>

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_USER = 0x0400;

struct MSG {
    HWND hwnd = nullptr;
    UINT message = WM_NULL;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

DWORD GetCurrentThreadId();

// FALSE when the thread has no queue (never made, or ended) or the window has no owner.
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// 0 when the owner has ended, or ends before it handled the call.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Waits for the next posted message of the calling thread, handling sent messages meanwhile.
// A window with a part marked by InvalidateRect gets WM_PAINT once nothing else is queued.
// FALSE when the message is WM_QUIT.
BOOL GetMessage(MSG* message);
// Takes the calling thread's next posted message without waiting, when it is one of the
// messages [first, last]: a handler sees whether more of its kind follow at once, in order.
// FALSE, and the queue untouched, when something else or nothing comes next.
BOOL TakeNextPostedMessage(MSG* message, UINT first, UINT last);
// A window's message goes to its procedure; a thread message (no window) is left to the loop.
LRESULT DispatchMessage(const MSG* message);

// For a thread whose loop is not GetMessage (the GUI thread under Qt): handles every sent
// and posted message queued for the calling thread, and the paints it owes, without waiting.
// FALSE when it took a WM_QUIT.
BOOL ProcessPendingMessages();
// Called, from whichever thread queued it, when a message arrives for the calling thread's
// queue; the GUI thread uses it to schedule ProcessPendingMessages from its event loop.
// Null removes it.
void SetQueueWakeHandler(std::function<void()> wake);

// The thread that shows dialogs. Set once by the application (or a test) at start-up.
void SetGuiThread(DWORD threadId);
DWORD GetGuiThreadId();
bool IsGuiThread();

// Runs the task on the thread's own loop, in the order of its posted messages. FALSE when
// the thread has no queue.
BOOL PostThreadTask(DWORD threadId, std::function<void()> task);
