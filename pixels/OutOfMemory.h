// How a render meets a failed allocation: it fails, as it would for any other cause, and the
// viewer goes on showing what it showed. Every scaler runs the part that allocates through this.
#pragma once

#include <new>
#include <utility>

// render() when it returns; 0 when it runs out of memory.
template <class Render>
int ZeroWhenOutOfMemory(Render&& render) {
    try {
        return std::forward<Render>(render)();
    } catch (const std::bad_alloc&) {
        return 0;
    }
}
