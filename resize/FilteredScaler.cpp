// The orchestrator of the filtered engine: the four passes' entries, and the scale of a window
// through an intermediate bitmap, band by band.
#include "pixels/BitmapHandle.h"
#include "resize/Passes.h"
#include "resize/Resize.h"

#include <algorithm>
#include <memory>

namespace {

// Canvas rows that one band makes: the width-first intermediate holds a tenth of the lines of
// the window at fit, and the second pass finds the intermediate in the last-level cache.
constexpr std::uint32_t kBandRows = 128;

struct SourceLines {
    std::uint32_t first;
    std::uint32_t count;
};

// The first pass's output for a band of canvas rows, in the source's format (a 1-bit source
// filters into grey bytes); its size goes to `made` when it is asked for and the bitmap made.
BitmapHandle MakeIntermediate(FIBITMAP* source, std::uint32_t width, std::uint32_t height,
                              IntermediateSize* made) {
    const int depth =
        FreeImage_GetBPP(source) == 1 ? 8 : static_cast<int>(FreeImage_GetBPP(source));
    BitmapHandle bitmap(
        FreeImage_AllocateT(FreeImage_GetImageType(source), static_cast<int>(width),
                            static_cast<int>(height), depth, FreeImage_GetRedMask(source),
                            FreeImage_GetGreenMask(source), FreeImage_GetBlueMask(source)));
    if (bitmap && made) {
        *made = {width, height};
    }
    return bitmap;
}

// Canvas rows [band, band + kBandRows) of the target, or those of them that it has.
CanvasTarget Band(const CanvasTarget& target, std::uint32_t band) {
    CanvasTarget rows = target;
    rows.origin += static_cast<std::size_t>(band) * target.stride;
    rows.height = std::min(kBandRows, target.height - band);
    return rows;
}

// The source lines that destination rows [bottom, bottom + rows) of the table read.
SourceLines LinesOfBand(const CContributionTable& table, std::uint32_t bottom, std::uint32_t rows) {
    int first = table.First(bottom);
    int last = table.Last(bottom);
    for (std::uint32_t u = bottom; u < bottom + rows; ++u) {
        first = std::min(first, table.First(u));
        last = std::max(last, table.Last(u));
    }
    return {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last - first + 1)};
}

}  // namespace

bool ChangesHeightFirst(std::uint32_t width, std::uint32_t height, std::uint32_t scaledWidth,
                        std::uint32_t scaledHeight) {
    return scaledWidth * height > width * scaledHeight;
}

int CFilteredScaler::ScaleRows(FIBITMAP* source, std::uint32_t sourceWidth,
                               std::uint32_t sourceHeight, FIBITMAP* destination,
                               std::uint32_t destinationWidth,
                               std::uint32_t destinationHeight) const {
    (void)sourceHeight;
    return ScaleRows(source, sourceWidth, destination, destinationWidth,
                     PassWindow{0, 0, destinationWidth, destinationHeight});
}

int CFilteredScaler::ScaleRows(FIBITMAP* source, std::uint32_t sourceWidth, FIBITMAP* destination,
                               std::uint32_t destinationWidth, const PassWindow& window) const {
    const std::uint32_t line = window.bottom - window.sourceBottom;
    if (destinationWidth == sourceWidth) {
        CopyWindow(source, window, window.left - window.sourceLeft, line, destination);
        return 1;
    }
    const CanvasTarget target = BitmapTarget(destination, window);
    if (StoredBytes(source, target) == 0) {
        return 1;
    }
    const CContributionTable table(*m_kernel, destinationWidth, sourceWidth, window.left,
                                   window.width);
    if (!table.Built()) {
        return 0;
    }
    return FilterAcross(
        {table, source, Lines(source, line), window.sourceLeft, window.left, target});
}

int CFilteredScaler::ScaleColumns(FIBITMAP* source, std::uint32_t sourceWidth,
                                  std::uint32_t sourceHeight, FIBITMAP* destination,
                                  std::uint32_t destinationWidth,
                                  std::uint32_t destinationHeight) const {
    (void)sourceWidth;
    return ScaleColumns(source, sourceHeight, destination, destinationHeight,
                        PassWindow{0, 0, destinationWidth, destinationHeight});
}

int CFilteredScaler::ScaleColumns(FIBITMAP* source, std::uint32_t sourceHeight,
                                  FIBITMAP* destination, std::uint32_t destinationHeight,
                                  const PassWindow& window) const {
    const std::uint32_t column = window.left - window.sourceLeft;
    if (destinationHeight == sourceHeight) {
        CopyWindow(source, window, column, window.bottom - window.sourceBottom, destination);
        return 1;
    }
    const CanvasTarget target = BitmapTarget(destination, window);
    if (StoredBytes(source, target) == 0) {
        return 1;
    }
    const CContributionTable table(*m_kernel, destinationHeight, sourceHeight, window.bottom,
                                   window.height);
    if (!table.Built()) {
        return 0;
    }
    return FilterDown(
        {table, source, Lines(source), column, window.sourceBottom, window.bottom, target});
}

int CFilteredScaler::ScaleRowsIntoCanvas(FIBITMAP* source, std::uint32_t sourceWidth,
                                         std::uint32_t sourceHeight, std::uint32_t scaledWidth,
                                         std::uint32_t scaledHeight, int canvasDepth,
                                         int canvasWidth, int canvasHeight, BYTE* canvasBits,
                                         const CanvasMasks& masks) const {
    (void)sourceHeight;
    const CanvasTarget target = PlaceInCanvas(scaledWidth, scaledHeight, canvasDepth, canvasWidth,
                                              canvasHeight, canvasBits, masks);
    if (target.Empty()) {
        return 1;
    }
    const CContributionTable table(*m_kernel, scaledWidth, sourceWidth, target.left, target.width);
    if (!table.Built()) {
        return 0;
    }
    return FilterAcross({table, source, Lines(source, target.bottom), 0, target.left, target});
}

int CFilteredScaler::ScaleColumnsIntoCanvas(FIBITMAP* source, std::uint32_t sourceWidth,
                                            std::uint32_t sourceHeight, std::uint32_t scaledWidth,
                                            std::uint32_t scaledHeight, int canvasDepth,
                                            int canvasWidth, int canvasHeight, BYTE* canvasBits,
                                            const CanvasMasks& masks) const {
    (void)sourceWidth;
    const CanvasTarget target = PlaceInCanvas(scaledWidth, scaledHeight, canvasDepth, canvasWidth,
                                              canvasHeight, canvasBits, masks);
    if (target.Empty()) {
        return 1;
    }
    const CContributionTable table(*m_kernel, scaledHeight, sourceHeight, target.bottom,
                                   target.height);
    if (!table.Built()) {
        return 0;
    }
    return FilterDown({table, source, Lines(source), target.left, 0, target.bottom, target});
}

// Only the window of the scaled picture that the canvas shows is computed: the second pass's
// table covers the window, and the first pass makes just the source lines (or columns) that
// this table reads, one band of canvas rows at a time, so the intermediate is at most about
// the size of the window.
int CFilteredScaler::Scale(FIBITMAP* source, int scaledWidth, int scaledHeight, int canvasDepth,
                           int canvasWidth, int canvasHeight, BYTE* canvasBits,
                           const CanvasMasks& masks) const {
    if (scaledWidth <= 0 || scaledHeight <= 0) {
        return 0;
    }
    const auto scaledW = static_cast<std::uint32_t>(scaledWidth);
    const auto scaledH = static_cast<std::uint32_t>(scaledHeight);
    return ScaleInto(
        source, scaledW, scaledH,
        PlaceInCanvas(scaledW, scaledH, canvasDepth, canvasWidth, canvasHeight, canvasBits, masks));
}

int CFilteredScaler::ScaleInto(FIBITMAP* source, std::uint32_t scaledW, std::uint32_t scaledH,
                               const CanvasTarget& target, IntermediateSize* made) const {
    if (scaledW == 0 || scaledH == 0) {
        return 0;
    }
    if (target.Empty()) {
        return 1;
    }
    const std::uint32_t width = FreeImage_GetWidth(source);
    const std::uint32_t height = FreeImage_GetHeight(source);
    if (ChangesHeightFirst(width, height, scaledW, scaledH)) {
        const CContributionTable across(*m_kernel, scaledW, width, target.left, target.width);
        if (!across.Built()) {
            return 0;
        }
        const auto firstColumn = static_cast<std::uint32_t>(across.LowestSource());
        const auto columns = static_cast<std::uint32_t>(across.HighestSource()) - firstColumn + 1;
        const BitmapHandle intermediate =
            MakeIntermediate(source, columns, std::min(kBandRows, target.height), made);
        if (!intermediate) {
            return 0;
        }
        // Band by band too: a shrinking window's intermediate has the source's columns, so
        // the whole window of rows would be several canvases.
        for (std::uint32_t band = 0; band < target.height; band += kBandRows) {
            const CanvasTarget bandTarget = Band(target, band);
            const PassWindow window{firstColumn, target.bottom + band, columns, bandTarget.height};
            if (!ScaleColumns(source, height, intermediate.get(), scaledH, window) ||
                !FilterAcross({across, intermediate.get(), Lines(intermediate.get()), firstColumn,
                               target.left, bandTarget})) {
                return 0;
            }
        }
        return 1;
    }
    const CContributionTable down(*m_kernel, scaledH, height, target.bottom, target.height);
    if (!down.Built()) {
        return 0;
    }
    // Band by band of canvas rows: the intermediate holds only the lines that one band reads,
    // so it stays in the caches between the passes; the few lines two bands share are made
    // for each of them, the same each time.
    std::uint32_t bandLines = 0;
    for (std::uint32_t band = 0; band < target.height; band += kBandRows) {
        const SourceLines lines =
            LinesOfBand(down, target.bottom + band, std::min(kBandRows, target.height - band));
        bandLines = std::max(bandLines, lines.count);
    }
    const BitmapHandle intermediate = MakeIntermediate(source, target.width, bandLines, made);
    if (!intermediate) {
        return 0;
    }
    for (std::uint32_t band = 0; band < target.height; band += kBandRows) {
        const CanvasTarget bandTarget = Band(target, band);
        const SourceLines lines = LinesOfBand(down, target.bottom + band, bandTarget.height);
        const PassWindow window{target.left, lines.first, target.width, lines.count};
        if (!ScaleRows(source, width, intermediate.get(), scaledW, window) ||
            !FilterDown({down, intermediate.get(), Lines(intermediate.get()), 0, lines.first,
                         target.bottom + band, bandTarget})) {
            return 0;
        }
    }
    return 1;
}
