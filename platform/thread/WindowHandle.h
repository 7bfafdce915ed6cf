// A window, as the worker and the views meet it: a handle owned by the thread that made it,
// which runs its WindowProc; a client rectangle that any thread may read; a part marked for
// repainting.
#pragma once

#include "platform/WinTypes.h"

#include <mutex>

class CWindowHandle;
using HWND = CWindowHandle*;

class CWindowHandle {
  public:
    CWindowHandle();
    virtual ~CWindowHandle();
    CWindowHandle(const CWindowHandle&) = delete;
    CWindowHandle& operator=(const CWindowHandle&) = delete;

    DWORD OwnerThreadId() const { return m_ownerThreadId; }
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;

    // Runs WindowProc on the calling thread, which must be the owner. WM_PAINT reaches it
    // only while a part is marked; a WindowProc that does not take the part (TakeInvalidRect)
    // has it dropped afterwards, as a default paint would.
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // The owner keeps this current; any thread may read it.
    void SetClientRect(const RECT& client);
    RECT ClientRect() const;

    // The part that InvalidateRect has marked, which WM_PAINT repaints; taking it clears it.
    RECT TakeInvalidRect();
    bool HasInvalidRect() const;

  private:
    friend BOOL InvalidateRect(HWND, const RECT*, BOOL);

    const DWORD m_ownerThreadId;
    mutable std::mutex m_mutex;
    RECT m_client;
    RECT m_invalid;
    bool m_marked = false;
    unsigned m_takes = 0;
};

// Readable from any thread: the worker measures the view when it starts.
BOOL GetClientRect(HWND window, RECT* client);
// Marks the rectangle (the whole client area for null), clipped to the client area, for
// repainting; never waits. There is no background to erase: the paint covers its part.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
// Sends WM_PAINT to a window with a marked part and returns when it has repainted.
BOOL UpdateWindow(HWND window);
