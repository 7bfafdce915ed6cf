// Where the main window goes when it is not maximised: where the user left it, or a sensible
// size in the middle of the desktop, and in either case wholly inside the desktop's work area,
// so that its title bar can be reached.
#pragma once

#include "platform/WinTypes.h"

#include <optional>

// The window's outer top-left corner, title bar included, and its inner size.
struct WindowPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool maximized = true;
};

// frame: how much the window manager's frame adds across and down (title bar included).
WindowPlacement PlaceMainWindow(const RECT& workArea, const std::optional<WindowPlacement>& left,
                                SIZE frame);

// The profile's "Window" group; nothing when it holds no whole placement.
std::optional<WindowPlacement> ReadWindowPlacement();
void WriteWindowPlacement(const WindowPlacement& placement);
