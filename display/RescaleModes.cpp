#include "display/RescaleModes.h"

#include "pixels/PixelLayout.h"
#include "resize/Resize.h"
#include "scalers/Scalers.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::uint32_t kLowpassBlock = 3;
constexpr int kInterpolate = 1;

int SourceCanvasDepth(const ScaleRequest& request) {
    return static_cast<int>(CanvasDepth(FreeImage_GetBPP(request.source)));
}

// The area family and the nearest-neighbour scalers centre by whole pixels; the PNM and
// filtered scalers as if an 8-bit canvas held three-byte pixels.
constexpr Alignment kWhole = Alignment::kWholePixel;
constexpr Alignment kColour = Alignment::kColourPixel;

// Eight threads instead of four cut the fit of a 6000 x 4000 picture by a tenth or less of its
// wall time, for a fifth to a third more processor time, in the modes that sample a few of the
// picture's pixels, and by a third to a half in the modes that average all of them.
constexpr unsigned kSampling = 4;
constexpr unsigned kAveraging = 8;

constexpr RescaleModeEntry kModes[] = {
    {RescaleMode::kAreaLinear, "&AreaLinear", 32790, "arealinear", ScaleAreaLinear, kWhole,
     kAveraging},
    {RescaleMode::kAreaMap, "A&reamap", 32789, "areamap",
     [](const ScaleRequest& request, float) { return ScaleAreaMap(request); }, kWhole, kAveraging},
    {RescaleMode::kNearest, "&Nearest", 32784, "nearest",
     [](const ScaleRequest& request, float) { return ScaleNearest(request); }, kWhole, kSampling},
    {RescaleMode::kLowpass, "&Lowpass", 32783, "lowpass",
     [](const ScaleRequest& request, float) { return ScaleLowpass(request, kLowpassBlock); },
     kWhole, kAveraging},
    {RescaleMode::kLinear, "L&inear", 32785, "linear",
     [](const ScaleRequest& request, float) { return ScaleLinear(request); }, kWhole, kSampling},
    {RescaleMode::kNoFilter, "No &filter", 32782, "nofilter",
     [](const ScaleRequest& request, float) { return ScaleNoFilter(request); }, kWhole, kSampling},
    {RescaleMode::kPnm, "&PNM", 32786, "pnm",
     [](const ScaleRequest& request, float) {
         return SourceCanvasDepth(request) == 8 ? ScalePnm8(request) : ScalePnmRgb(request);
     },
     kColour, kAveraging},
    {RescaleMode::kBilinear, "&Bilinear", 32787, "bilinear",
     [](const ScaleRequest& request, float) {
         return ScaleFiltered(request, KERNEL_BILINEAR, SourceCanvasDepth(request));
     },
     kColour, kAveraging},
    {RescaleMode::kBox, "B&ox", 32788, "box",
     [](const ScaleRequest& request, float) {
         return ScaleFiltered(request, KERNEL_BOX, SourceCanvasDepth(request));
     },
     kColour, kAveraging},
};

// The table is in menu order, so a mode's position finds its entry.
constexpr bool InMenuOrder() {
    for (int i = 0; i < static_cast<int>(std::size(kModes)); ++i) {
        if (MenuPosition(kModes[i].mode) != i) {
            return false;
        }
    }
    return true;
}
static_assert(InMenuOrder());

}  // namespace

std::span<const RescaleModeEntry> RescaleModes() {
    return kModes;
}

const RescaleModeEntry* FindRescaleMode(RescaleMode mode) {
    const int position = MenuPosition(mode);
    return position >= 0 && position < static_cast<int>(std::size(kModes)) ? &kModes[position]
                                                                           : nullptr;
}

const RescaleModeEntry* FindRescaleModeByCommand(UINT commandId) {
    const auto* entry = std::find_if(std::begin(kModes), std::end(kModes),
                                     [&](const auto& e) { return e.commandId == commandId; });
    return entry != std::end(kModes) ? entry : nullptr;
}

int ScaleAreaLinear(const ScaleRequest& request, float divisor) {
    if (static_cast<double>(divisor) > 1.0) {
        return ScaleAreaShrink(request);
    }
    return ScaleAreaEnlarge(request, kInterpolate);
}

int ScaleInMode(RescaleMode mode, float divisor, const ScaleRequest& request) {
    const RescaleModeEntry* entry = FindRescaleMode(mode);
    return entry ? entry->scale(request, divisor) : 0;
}
