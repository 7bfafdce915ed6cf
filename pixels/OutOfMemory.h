// How a render meets a failed allocation: it fails, as it would for any other cause, and the
// viewer goes on showing what it showed. Every scaler runs the part that allocates through this.
#pragma once

#include <new>
#include <utility>

// render() when it returns; 0 when it runs out of memory. Scalers capture by value: a copy of
// the few values a loop reads stays in registers, where a reference to the caller's locals is
// read again after every byte the loop writes.
template <class Render>
int ZeroWhenOutOfMemory(Render&& render) {
    try {
        return std::forward<Render>(render)();
    } catch (const std::bad_alloc&) {
        return 0;
    }
}
