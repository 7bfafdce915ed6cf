#include "AllocationFailure.h"

#include <cstddef>
#include <new>

namespace {

thread_local int countdown = -1;
thread_local bool failed = false;

}  // namespace

void FailNothrowArrayAllocationAfter(int skip) {
    countdown = skip;
    failed = false;
}

void StopFailingAllocations() {
    countdown = -1;
}

bool AllocationFailed() {
    return failed;
}

// Replaces the standard nothrow array form; every other form stays the library's, and the
// memory handed out is the throwing form's, so delete[] matches it.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (countdown == 0) {
        countdown = -1;
        failed = true;
        return nullptr;
    }
    if (countdown > 0) {
        --countdown;
    }
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}
