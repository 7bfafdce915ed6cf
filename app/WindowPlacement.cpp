/*
 * Decides the main window's restored rectangle and keeps it in the profile between runs. A stored
 * placement is read whole or not at all, and PlaceMainWindow uses it if it is large enough, or
 * else a centred default. Either result is then fitted into the work area, one axis at a time.
 */
#include "app/WindowPlacement.h"

#include "platform/ui/WinApp.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace {

constexpr const char* kSection = "Window";
// Below this a window is too small to show a picture usefully.
constexpr int kSmallestWidth = 320;
constexpr int kSmallestHeight = 240;

// A side of `size` inside [low, high): moved in, and shortened only where it cannot fit.
void Fit(int& start, int& size, int extra, int low, int high) {
    // In an area from 0 to 1000 with 16 extra, a size of 1200 becomes 984 at 0, while 600 at 700
    // keeps its size and moves to 384. The inner max calls keep the size at 1 or more and clamp's
    // bounds in order when the frame alone fills the area.
    size = std::min(size, std::max(high - low - extra, 1));
    start = std::clamp(start, low, std::max(low, high - size - extra));
}

std::optional<int> ReadInt(const CWinApp& app, const char* entry) {
    const std::string text = app.GetProfileString(kSection, entry, "");
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one number in int's range: an empty entry or "12px" counts as
    // missing.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

WindowPlacement PlaceMainWindow(const RECT& workArea, const std::optional<WindowPlacement>& left,
                                SIZE frame) {
    const int areaWidth = workArea.right - workArea.left;
    const int areaHeight = workArea.bottom - workArea.top;
    WindowPlacement placement;
    if (left && left->width >= kSmallestWidth && left->height >= kSmallestHeight) {
        placement = *left;
    } else {
        // Three quarters of the work area, in its middle.
        placement.width = areaWidth * 3 / 4;
        placement.height = areaHeight * 3 / 4;
        // The frame is part of what is centred: 1920 across with a frame of 8 gives a width of
        // 1440 and a left edge at (1920 - 1440 - 8) / 2 = 236.
        placement.x = workArea.left + (areaWidth - placement.width - frame.cx) / 2;
        placement.y = workArea.top + (areaHeight - placement.height - frame.cy) / 2;
        // A stored size that is too small is dropped, but its maximised state still counts.
        placement.maximized = !left || left->maximized;
    }
    Fit(placement.x, placement.width, frame.cx, workArea.left, workArea.right);
    Fit(placement.y, placement.height, frame.cy, workArea.top, workArea.bottom);
    return placement;
}

std::optional<WindowPlacement> ReadWindowPlacement() {
    const CWinApp* app = AfxGetApp();
    if (!app) {
        return std::nullopt;
    }
    const auto x = ReadInt(*app, "Left");
    const auto y = ReadInt(*app, "Top");
    const auto width = ReadInt(*app, "Width");
    const auto height = ReadInt(*app, "Height");
    const auto maximized = ReadInt(*app, "Maximized");
    if (!x || !y || !width || !height || !maximized) {
        return std::nullopt;
    }
    return WindowPlacement{*x, *y, *width, *height, *maximized != 0};
}

void WriteWindowPlacement(const WindowPlacement& placement) {
    CWinApp* app = AfxGetApp();
    if (!app) {
        return;
    }
    // The entry names must match those in ReadWindowPlacement, which gives up the whole placement
    // if one is missing.
    app->WriteProfileString(kSection, "Left", std::to_string(placement.x));
    app->WriteProfileString(kSection, "Top", std::to_string(placement.y));
    app->WriteProfileString(kSection, "Width", std::to_string(placement.width));
    app->WriteProfileString(kSection, "Height", std::to_string(placement.height));
    app->WriteProfileString(kSection, "Maximized", placement.maximized ? "1" : "0");
}
