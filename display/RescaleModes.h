// The rescale modes and the one table of them that the menu, the frame and region renders and
// korvel-render all read.
//
// A mode's value is its position in View > Rescale mode plus one; the document posts it with
// WM_DISPLAY_RENDER, so the values stay as they are. The command ids are the menu resource's,
// named here and nowhere else because the resource script builds the menu from this table.
#pragma once

#include "pixels/ScaleRequest.h"
#include "pixels/TargetWindow.h"
#include "platform/WinTypes.h"

#include <span>

enum class RescaleMode : int {
    kAreaLinear = 1,
    kAreaMap,
    kNearest,
    kLowpass,
    kLinear,
    kNoFilter,
    kPnm,
    kBilinear,
    kBox,
};

// Every newly opened picture starts in this mode, checked in the menu.
constexpr RescaleMode kFirstRescaleMode = RescaleMode::kAreaLinear;

constexpr int MenuPosition(RescaleMode mode) {
    return static_cast<int>(mode) - 1;
}

// Draws the request's target, a frame's canvas or a region, at the zoom divisor.
using ModeScaler = int (*)(const ScaleRequest& request, float divisor);

struct RescaleModeEntry {
    RescaleMode mode;
    const char* menuText;  // with the menu's & before its access key
    UINT commandId;
    const char* name;  // korvel-render's --mode
    ModeScaler scale;
    // How the scaler lowers a centred picture onto a whole pixel.
    Alignment alignment;
    // The most threads worth drawing a frame on. A mode that samples only a few of the picture's
    // pixels gains little wall time past four and pays processor time for every thread more.
    unsigned mostBandThreads;
};

// The modes in menu order.
std::span<const RescaleModeEntry> RescaleModes();

// Null for a value that names no mode, as a posted lParam may.
const RescaleModeEntry* FindRescaleMode(RescaleMode mode);
// Null for a command that is not a rescale mode's.
const RescaleModeEntry* FindRescaleModeByCommand(UINT commandId);

// The area scalers: shrinking above a divisor of 1 (a float compared with the double 1.0),
// enlarging at 1 and below.
int ScaleAreaLinear(const ScaleRequest& request, float divisor);

// The mode's scaler on the request; 0 when it fails or the value names no mode.
int ScaleInMode(RescaleMode mode, float divisor, const ScaleRequest& request);
