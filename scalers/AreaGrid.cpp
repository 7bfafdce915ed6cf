/*
 * Turns a scale request into the source positions its visible pixels sample. Lay records the
 * source bitmap, has the target window placed, then sizes the footprints and fills both maps
 * through MapWindow. A refused or empty window returns before the maps are touched, so only kReady
 * leaves a grid to draw from.
 */
#include "scalers/AreaGrid.h"

#include "pixels/PixelLayout.h"
#include "pixels/TargetWindow.h"

#include <algorithm>

namespace {

// The entries [first, first + count) of one direction's map.
void MapWindow(std::vector<std::uint32_t>& map, std::uint32_t source, std::uint32_t scaled,
               std::uint32_t first, std::uint32_t count) {
    // 100 source pixels scaled to 40 give a step of 40.0, so entry 3 is 120: halfway into source
    // pixel 7.
    const double step = source * static_cast<double>(kAreaOne) / scaled;
    const std::uint32_t last = (source - 1) * kAreaOne;
    map.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Widened before adding, so first + i cannot wrap at 32 bits.
        const double k = static_cast<double>(std::uint64_t{first} + i);
        map[i] = std::min(static_cast<std::uint32_t>(k * step + 0.5), last);
    }
}

}  // namespace

AreaGrid::Layout AreaGrid::Lay(const ScaleRequest& request) {
    FIBITMAP* source = request.source;
    m_sourceBits = FreeImage_GetBits(source);
    m_sourcePitch = FreeImage_GetPitch(source);
    m_sourceWidth = FreeImage_GetWidth(source);
    m_sourceHeight = FreeImage_GetHeight(source);

    const std::uint32_t depth = CanvasDepth(FreeImage_GetBPP(source));
    const auto window = PlaceTargetWindow(request, depth, Alignment::kWholePixel);
    if (!window) {
        return Layout::kRefused;
    }
    if (window->Empty()) {
        return Layout::kEmpty;
    }
    m_targetStride = window->targetStride;
    m_targetStart = request.targetBits + window->offset;
    // Truncated: 100 pixels scaled to 30 give 53, and above 16 times magnification the result is
    // 0.
    m_footprintWidth = static_cast<std::uint32_t>(m_sourceWidth * static_cast<double>(kAreaOne) /
                                                  request.scaledWidth);
    m_footprintHeight = static_cast<std::uint32_t>(m_sourceHeight * static_cast<double>(kAreaOne) /
                                                   request.scaledHeight);
    MapWindow(m_columnMap, m_sourceWidth, request.scaledWidth, window->firstColumn,
              window->columns);
    MapWindow(m_rowMap, m_sourceHeight, request.scaledHeight, window->firstRow, window->rows);
    return Layout::kReady;
}
