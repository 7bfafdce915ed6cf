// The requests between the view and the display worker that follow the view as it is: its
// size at every frame render, the point under the cursor, the window's size changing.
#pragma once

#include "platform/thread/Messages.h"

#include <cstdint>

// Sent by the worker to the view before each frame render, without the render lock: the view
// fills the ViewMeasure that lParam points at and returns 1.
constexpr UINT WM_MEASURE_VIEW = WM_USER + 0x20;
// Posted to the worker when the view's size has changed. lParam: the logical point that was
// at the middle of the view before (PackPoint).
constexpr UINT WM_DISPLAY_VIEW_SIZE = WM_USER + 0x21;
// Posted to the worker by the wheel: wParam 1 out, 0 in; lParam the client point under the
// cursor (PackPoint), which the step keeps where it is.
constexpr UINT WM_DISPLAY_ZOOM_AT = WM_USER + 0x22;
// Posted to the worker: the picture at its own pixels (divisor 1) around the view's middle.
constexpr UINT WM_DISPLAY_ACTUAL_SIZE = WM_USER + 0x23;

struct ViewMeasure {
    int width = 0;  // the whole view, scroll bars included
    int height = 0;
    int clientWidth = 0;  // what the scroll bars leave of it
    int clientHeight = 0;
    int scrollX = 0;
    int scrollY = 0;
};

static_assert(sizeof(LPARAM) >= 8, "a point travels in one LPARAM");

constexpr LPARAM PackPoint(int x, int y) {
    return static_cast<LPARAM>((std::uint64_t{static_cast<std::uint32_t>(y)} << 32) |
                               static_cast<std::uint32_t>(x));
}

constexpr POINT UnpackPoint(LPARAM packed) {
    const auto bits = static_cast<std::uint64_t>(packed);
    return {static_cast<LONG>(static_cast<std::int32_t>(bits & 0xFFFFFFFFu)),
            static_cast<LONG>(static_cast<std::int32_t>(bits >> 32))};
}
