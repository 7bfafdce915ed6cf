// What the headless view's screen shows, as the display tests compare it.
#pragma once

#include "pixels/BitmapHandle.h"
#include "tools/HeadlessView.h"

#include <FreeImage.h>

#include <cstddef>
#include <vector>

// Top row first; blue, green, red.
struct Screen {
    int width = 0;
    int height = 0;
    std::vector<BYTE> bytes;

    const BYTE* Pixel(int x, int y) const {
        return bytes.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    }
};

inline Screen ReadScreen(const CHeadlessView& view) {
    BitmapHandle copy(view.CopyScreen());
    Screen screen;
    screen.width = static_cast<int>(FreeImage_GetWidth(copy.get()));
    screen.height = static_cast<int>(FreeImage_GetHeight(copy.get()));
    for (int y = 0; y < screen.height; ++y) {
        const BYTE* row = FreeImage_GetScanLine(copy.get(), screen.height - 1 - y);
        screen.bytes.insert(screen.bytes.end(), row, row + screen.width * 3);
    }
    return screen;
}
