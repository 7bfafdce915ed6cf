// The messages between the document, the view, the main frame and the display worker.
#pragma once

#include "platform/thread/Messages.h"

// Thread messages to the worker.
// wParam 0: first frame; else at the current zoom, in mode lParam (0: the current mode).
constexpr UINT WM_DISPLAY_RENDER = WM_USER + 1;
constexpr UINT WM_DISPLAY_ZOOM = WM_USER + 2;  // lParam != 0: fit; else wParam 1 out, 0 in
// Sent by the worker to the main frame: wParam = bits of the float divisor, lParam 1 = blank.
constexpr UINT WM_SHOW_ZOOM = WM_USER + 3;
// Kept for its number only: no message map handles it and nothing posts it, since the view's
// paint calls RenderRegion directly under the render lock.
constexpr UINT WM_DISPLAY_RENDER_RECT = WM_USER + 4;

// Sent by the worker to the view after a frame render, with the lock released: the view
// applies the scroll geometry on its own thread. lParam points at a ScrollGeometry.
constexpr UINT WM_APPLY_SCROLL_GEOMETRY = WM_USER + 5;

struct ScrollGeometry {
    int totalWidth = 0;  // SetScrollSizes(MM_TEXT, {totalWidth, totalHeight})
    int totalHeight = 0;
    bool setHorizontal = false;  // SetScrollPos(SB_HORZ, horizontal) when set
    int horizontal = 0;
    bool setVertical = false;  // SetScrollPos(SB_VERT, vertical) when set
    int vertical = 0;
};
