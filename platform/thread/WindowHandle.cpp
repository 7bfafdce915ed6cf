/*
 * Keeps track of the part of a window that needs repainting and gets it painted on the owner's
 * thread. InvalidateRect widens the marked part under the window's mutex and then tells the
 * owner's ThreadQueue. WM_PAINT comes in through HandleMessage, whose WindowProc collects the part
 * with TakeInvalidRect; UpdateWindow sends that message without waiting for the owner's loop to
 * get to it.
 */
#include "platform/thread/WindowHandle.h"

#include "platform/thread/Messages.h"
#include "platform/thread/ThreadQueue.h"

#include <algorithm>

namespace {

RECT Intersect(const RECT& a, const RECT& b) {
    // Rectangles that do not meet give an inverted result, which IsEmpty catches: spans 0 to 10
    // and 20 to 30 give left 20 and right 10.
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

RECT Union(const RECT& a, const RECT& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

bool IsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

}  // namespace

CWindowHandle::CWindowHandle() : m_ownerThreadId(GetCurrentThreadId()) {}

CWindowHandle::~CWindowHandle() {
    if (auto owner = ThreadQueue::Find(m_ownerThreadId)) {
        owner->ForgetWindow(this);
    }
}

LRESULT CWindowHandle::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) {
        return WindowProc(message, wParam, lParam);
    }
    unsigned takesBefore = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!m_marked) {
            return 0;
        }
        // WindowProc runs unlocked, because TakeInvalidRect locks the same mutex. If the count
        // goes from 4 to 5 meanwhile, the part was taken and a mark made since then stays; if it
        // is still 4, the part is dropped.
        takesBefore = m_takes;
    }
    const LRESULT result = WindowProc(message, wParam, lParam);
    std::lock_guard lock(m_mutex);
    if (m_takes == takesBefore) {
        m_marked = false;
        m_invalid = {};
    }
    return result;
}

void CWindowHandle::SetClientRect(const RECT& client) {
    std::lock_guard lock(m_mutex);
    m_client = client;
}

RECT CWindowHandle::ClientRect() const {
    std::lock_guard lock(m_mutex);
    return m_client;
}

RECT CWindowHandle::TakeInvalidRect() {
    std::lock_guard lock(m_mutex);
    const RECT invalid = m_invalid;
    m_invalid = {};
    m_marked = false;
    ++m_takes;
    return invalid;
}

bool CWindowHandle::HasInvalidRect() const {
    std::lock_guard lock(m_mutex);
    return m_marked;
}

BOOL GetClientRect(HWND window, RECT* client) {
    if (!window || !client) {
        return FALSE;
    }
    *client = window->ClientRect();
    return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL) {
    if (!window) {
        return FALSE;
    }
    {
        std::lock_guard lock(window->m_mutex);
        const RECT part = rect ? Intersect(*rect, window->m_client) : window->m_client;
        if (IsEmpty(part)) {
            return TRUE;
        }
        // A cleared m_invalid is all zeros, and a union with it would stretch a part from 20 to 30
        // into 0 to 30, so the first part replaces it.
        window->m_invalid = window->m_marked ? Union(window->m_invalid, part) : part;
        window->m_marked = true;
    }
    if (auto owner = ThreadQueue::Find(window->OwnerThreadId())) {
        owner->MarkForPaint(window);
    }
    return TRUE;
}

BOOL UpdateWindow(HWND window) {
    if (!window) {
        return FALSE;
    }
    if (window->HasInvalidRect()) {
        SendMessage(window, WM_PAINT, 0, 0);
    }
    return TRUE;
}
