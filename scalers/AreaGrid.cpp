#include "scalers/AreaGrid.h"

#include "scalers/PixelLayout.h"

namespace {

// One direction of the grid: the positions of the window's destination pixels and where the
// window starts in the target.
struct Axis {
    double step = 0;
    std::uint32_t last = 0;  // position of the picture's last pixel
    std::uint32_t count = 0;
    std::uint64_t first = 0;  // scaled-picture index of the window's first pixel
    bool windowed = false;    // the scaled picture is larger than the canvas in this direction
    bool inside = true;       // the window lies within the scaled picture

    std::uint32_t MapEntry(std::uint64_t i) const {
        const auto entry = static_cast<std::uint32_t>(static_cast<double>(i) * step + 0.5);
        return std::min(entry, last);
    }
};

// In a direction in which the scaled picture is larger than the canvas the target shows a
// window of it: the middle one in a full render, the one the region names in a region render.
// `regionStart` is the region's first scaled pixel counted from the window's low end.
Axis LayAxis(std::uint32_t source, std::uint32_t scaled, std::uint32_t canvas, bool region,
             std::uint32_t regionSize, std::int64_t regionStart) {
    Axis axis;
    axis.last = (source - 1) * kAreaOne;
    axis.windowed = scaled > canvas;
    if (!axis.windowed) {
        axis.count = scaled;
    } else if (!region) {
        axis.count = canvas;
        axis.first = (scaled - canvas) / 2;
    } else {
        axis.count = regionSize;
        axis.inside = regionStart >= 0 && regionStart + regionSize <= scaled;
        axis.first = axis.inside ? static_cast<std::uint64_t>(regionStart) : 0;
    }
    if (scaled > 0) {
        axis.step = source * static_cast<double>(kAreaOne) / scaled;
    }
    return axis;
}

}  // namespace

AreaGrid::Layout AreaGrid::Lay(const AreaRequest& request) {
    FIBITMAP* source = request.source;
    m_sourceBits = FreeImage_GetBits(source);
    m_sourcePitch = FreeImage_GetPitch(source);
    m_sourceWidth = FreeImage_GetWidth(source);
    m_sourceHeight = FreeImage_GetHeight(source);

    const bool region = request.region != 0;
    const std::uint32_t scaledWidth = request.scaledWidth;
    const std::uint32_t scaledHeight = request.scaledHeight;
    const Axis columns = LayAxis(m_sourceWidth, scaledWidth, request.canvasWidth, region,
                                 request.regionWidth, request.regionLeft);
    // Region top counts from the top of the scaled picture, the grid's rows from its bottom.
    const Axis rows = LayAxis(
        m_sourceHeight, scaledHeight, request.canvasHeight, region, request.regionHeight,
        std::int64_t{scaledHeight} - request.regionTop - std::int64_t{request.regionHeight});
    if (!columns.inside || !rows.inside) {
        return Layout::kRefused;
    }
    if (columns.count == 0 || rows.count == 0) {
        return Layout::kEmpty;
    }

    // A smaller scaled picture is centred by row strides, lowered to a whole pixel.
    const std::uint32_t depth = CanvasDepth(FreeImage_GetBPP(source));
    const std::uint32_t pixelBytes = depth / 8;
    const std::uint32_t targetWidth = region ? request.regionWidth : request.canvasWidth;
    const std::uint32_t targetHeight = region ? request.regionHeight : request.canvasHeight;
    m_targetStride = RowStride(targetWidth, depth);
    std::uint32_t startByte = 0;
    if (scaledWidth < targetWidth) {
        startByte = (m_targetStride - RowStride(scaledWidth, depth)) / 2;
        startByte -= startByte % pixelBytes;
    }
    std::uint32_t startRow = 0;
    if (scaledHeight < targetHeight) {
        startRow = (targetHeight - scaledHeight) / 2;
    }
    if (std::uint64_t{startByte} + std::uint64_t{columns.count} * pixelBytes > m_targetStride ||
        std::uint64_t{startRow} + rows.count > targetHeight) {
        return Layout::kRefused;
    }
    m_targetStart =
        request.targetBits + static_cast<std::size_t>(startRow) * m_targetStride + startByte;

    m_lastColumnPosition = columns.last;
    m_lastRowPosition = rows.last;
    m_footprintWidth = static_cast<std::uint32_t>(columns.step);
    m_footprintHeight = static_cast<std::uint32_t>(rows.step);
    m_columnOffset = columns.windowed ? columns.MapEntry(columns.first) : 0;
    m_baseRowPosition =
        rows.windowed ? (rows.MapEntry(rows.first) >> kAreaFractionBits) * kAreaOne : 0;

    m_columnMap.resize(columns.count);
    for (std::uint32_t j = 0; j < columns.count; ++j) {
        m_columnMap[j] = columns.MapEntry(j);
    }
    m_rowMap.resize(rows.count);
    for (std::uint32_t i = 0; i < rows.count; ++i) {
        m_rowMap[i] = rows.MapEntry(i);
    }
    return Layout::kReady;
}
