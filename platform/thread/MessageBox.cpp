#include "platform/thread/MessageBox.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace {

std::mutex presenterMutex;
MessageBoxPresenter presenter;

}  // namespace

void SetMessageBoxPresenter(MessageBoxPresenter newPresenter) {
    std::lock_guard lock(presenterMutex);
    presenter = std::move(newPresenter);
}

int AfxMessageBox(const std::string& text, UINT type) {
    MessageBoxPresenter current;
    {
        std::lock_guard lock(presenterMutex);
        current = presenter;
    }
    if (current) {
        return current(text, type);
    }
    std::fprintf(stderr, "korvel: %s\n", text.c_str());
    return IDOK;
}
