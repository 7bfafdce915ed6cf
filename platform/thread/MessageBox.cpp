/*
 * Sends a message text to the calling thread's innermost capture, to the presenter, or to standard
 * error. AfxMessageBox tries the capture first, then picks the thread on which Present runs.
 */
#include "platform/thread/MessageBox.h"

#include "platform/thread/Messages.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace {

std::mutex presenterMutex;
MessageBoxPresenter presenter;
thread_local CMessageBoxCapture* capturing = nullptr;

int Present(const std::string& text, UINT type) {
    MessageBoxPresenter current;
    {
        // The presenter is copied and called unlocked, so an open box does not block
        // SetMessageBoxPresenter.
        std::lock_guard lock(presenterMutex);
        current = presenter;
    }
    if (current) {
        return current(text, type);
    }
    std::fprintf(stderr, "korvel: %s\n", text.c_str());
    return IDOK;
}

}  // namespace

void SetMessageBoxPresenter(MessageBoxPresenter newPresenter) {
    std::lock_guard lock(presenterMutex);
    presenter = std::move(newPresenter);
}

CMessageBoxCapture::CMessageBoxCapture() : m_outer(capturing) {
    capturing = this;
}

CMessageBoxCapture::~CMessageBoxCapture() {
    // Restoring the outer capture relies on captures ending in reverse order, on the thread that
    // made them.
    capturing = m_outer;
}

int AfxMessageBox(const std::string& text, UINT type) {
    if (capturing) {
        capturing->m_texts.push_back(text);
        return IDOK;
    }
    const DWORD gui = GetGuiThreadId();
    if (gui == 0 || IsGuiThread()) {
        // Only here does the caller get the presenter's own answer.
        return Present(text, type);
    }
    // A GUI thread that has gone away can show nothing; standard error still can.
    if (!PostThreadTask(gui, [text, type] { Present(text, type); })) {
        std::fprintf(stderr, "korvel: %s\n", text.c_str());
    }
    return IDOK;
}
