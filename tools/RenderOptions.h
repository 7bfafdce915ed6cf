// The command line of korvel-render.
#pragma once

#include "display/RescaleModes.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct RenderOptions {
    int viewWidth = 1280;
    int viewHeight = 900;
    int scrollBar = 17;
    RescaleMode mode = kFirstRescaleMode;
    int zoomSteps = 0;  // > 0 out, < 0 in
    bool fit = false;
    // Each scroll starts where the last one left the view.
    std::vector<std::pair<int, int>> scrolls;
    bool redraw = false;
    int repeat = 0;
    // Above 0: a thumbnail fitted into thumbnailSize × thumbnailSize instead of the view.
    int thumbnailSize = 0;
    // Not empty: the thumbnail is written as a thumbnail file of the picture at this URI.
    std::string thumbnailUri;
    std::string picture;
    std::string output;
    bool outputIsPng = true;
};

struct ParsedOptions {
    std::optional<RenderOptions> options;  // empty: see error, or help
    std::string error;
    bool help = false;
    bool version = false;
};

ParsedOptions ParseRenderOptions(const std::vector<std::string>& arguments);

std::string RenderUsage();
// What bad arguments get after their message: one line that points at --help.
extern const char* const kRenderHint;
