// The render options of the headless tests' views.
#pragma once

#include "tools/RenderOptions.h"

// A view of the given client size, every other option as korvel-render starts with.
inline RenderOptions ViewOfSize(int width, int height) {
    RenderOptions options;
    options.viewWidth = width;
    options.viewHeight = height;
    return options;
}
