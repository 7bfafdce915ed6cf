#include "resize/CanvasTarget.h"
#include "resize/Resize.h"
#include "resize/SampleValue.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

struct BitmapUnloader {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapUnloader>;

std::uint32_t BytesPerPixel(FIBITMAP* bitmap) {
    return FreeImage_GetLine(bitmap) / FreeImage_GetWidth(bitmap);
}

bool MinIsWhite(FIBITMAP* bitmap) {
    return FreeImage_GetColorType(bitmap) == FIC_MINISWHITE;
}

// The lines of a bitmap, line 0 being `first` lines up from its bottom.
struct Lines {
    BYTE* bits;
    std::uint32_t pitch;

    Lines(FIBITMAP* bitmap, std::uint32_t first = 0)
        : bits(FreeImage_GetBits(bitmap)), pitch(FreeImage_GetPitch(bitmap)) {
        bits += static_cast<std::size_t>(first) * pitch;
    }
    BYTE* operator[](std::uint32_t line) const {
        return bits + static_cast<std::size_t>(line) * pitch;
    }
};

// The bytes of one filtered pixel of the source, or 0 when the target cannot store them. A
// 1-bit source filters into bytes of grey.
std::uint32_t StoredBytes(FIBITMAP* source, const CanvasTarget& target) {
    switch (FreeImage_GetBPP(source)) {
        case 1:
            return target.pixelBytes == 1 ? 1 : 0;
        case 8:
        case 24:
        case 32:
            return target.Takes(BytesPerPixel(source)) ? BytesPerPixel(source) : 0;
        default:
            return 0;
    }
}

// Where a pass's pixels go: the bitmap passes fill their destination bitmap, the canvas
// passes the canvas window, both through the same store.
CanvasTarget BitmapTarget(FIBITMAP* destination) {
    CanvasTarget target;
    target.origin = FreeImage_GetBits(destination);
    target.stride = FreeImage_GetPitch(destination);
    target.pixelBytes = FreeImage_GetBPP(destination) / 8;
    target.width = FreeImage_GetWidth(destination);
    target.height = FreeImage_GetHeight(destination);
    return target;
}

// Stores one pixel's sums: as bytes, or packed into a 16-bit canvas pixel.
template <std::uint32_t Bytes, bool Packed>
void Store(const CanvasTarget& target, BYTE* at, const double* sums) {
    if constexpr (Packed) {
        target.StorePacked(at, ByteFromSum(sums[0]), ByteFromSum(sums[1]), ByteFromSum(sums[2]));
    } else {
        for (std::uint32_t k = 0; k < Bytes; ++k) {
            at[k] = ByteFromSum(sums[k]);
        }
    }
}

// Filters every line across: output pixel x of a line is destination sample left + x, read
// from source pixels counted from sourceLeft. Sums run in increasing source order.
template <std::uint32_t Bytes, bool Packed>
void FilterAcross(const CContributionTable& table, const Lines& source, std::uint32_t sourceLeft,
                  std::uint32_t left, const CanvasTarget& target) {
    constexpr std::uint32_t kOutBytes = Packed ? 2 : Bytes;
    for (std::uint32_t y = 0; y < target.height; ++y) {
        const BYTE* in = source[y];
        BYTE* out = target.origin + static_cast<std::size_t>(y) * target.stride;
        for (std::uint32_t x = 0; x < target.width; ++x, out += kOutBytes) {
            const CContributionTable::SampleSpan& span = table.Span(left + x);
            const double* weights = span.weights + (span.firstTap - span.first);
            const BYTE* pixel = in + static_cast<std::size_t>(span.firstTap - sourceLeft) * Bytes;
            const int taps = span.lastTap - span.firstTap + 1;
            // One named sum a byte keeps the sums in registers.
            double sum0 = 0.0, sum1 = 0.0, sum2 = 0.0, sum3 = 0.0;
            for (int t = 0; t < taps; ++t, pixel += Bytes) {
                const double w = weights[t];
                sum0 = sum0 + w * pixel[0];
                if constexpr (Bytes > 1) {
                    sum1 = sum1 + w * pixel[1];
                    sum2 = sum2 + w * pixel[2];
                }
                if constexpr (Bytes > 3) {
                    sum3 = sum3 + w * pixel[3];
                }
            }
            const double sums[4] = {sum0, sum1, sum2, sum3};
            Store<Bytes, Packed>(target, out, sums);
        }
    }
}

void FilterBitsAcross(const CContributionTable& table, const Lines& source,
                      std::uint32_t sourceLeft, std::uint32_t left, bool minIsWhite,
                      const CanvasTarget& target) {
    for (std::uint32_t y = 0; y < target.height; ++y) {
        const BYTE* in = source[y];
        BYTE* out = target.origin + static_cast<std::size_t>(y) * target.stride;
        for (std::uint32_t x = 0; x < target.width; ++x) {
            const CContributionTable::SampleSpan& span = table.Span(left + x);
            double sum = 0.0;
            for (int i = span.firstTap; i <= span.lastTap; ++i) {
                sum = sum + span.weights[i - span.first] * BitCount(in, i - sourceLeft, minIsWhite);
            }
            out[x] = ByteFromBitSum(sum);
        }
    }
}

void FilterAcross(const CContributionTable& table, FIBITMAP* source, const Lines& lines,
                  std::uint32_t sourceLeft, std::uint32_t left, const CanvasTarget& target) {
    const std::uint32_t bytes = StoredBytes(source, target);
    if (bytes != 0 && FreeImage_GetBPP(source) == 1) {
        FilterBitsAcross(table, lines, sourceLeft, left, MinIsWhite(source), target);
        return;
    }
    const bool packed = target.pixelBytes != bytes;
    switch (bytes) {
        case 1:
            FilterAcross<1, false>(table, lines, sourceLeft, left, target);
            break;
        case 3:
            if (packed) {
                FilterAcross<3, true>(table, lines, sourceLeft, left, target);
            } else {
                FilterAcross<3, false>(table, lines, sourceLeft, left, target);
            }
            break;
        case 4:
            FilterAcross<4, false>(table, lines, sourceLeft, left, target);
            break;
    }
}

// Adds one weighted source line to a row of sums; kept apart so that it compiles to a plain
// loop over bytes. The first line starts the sums: 0 + x is x for every product here.
void Accumulate(double* sums, const BYTE* pixels, std::size_t count, double weight, bool first) {
    if (first) {
        for (std::size_t j = 0; j < count; ++j) {
            sums[j] = weight * pixels[j];
        }
        return;
    }
    for (std::size_t j = 0; j < count; ++j) {
        sums[j] = sums[j] + weight * pixels[j];
    }
}

// Filters down the columns: output row y is destination sample bottom + y. A row of sums takes
// the source lines of a span one after another, which keeps every pixel's sum in increasing
// source order while the reads run along the lines.
int FilterDown(const CContributionTable& table, FIBITMAP* source, const Lines& lines,
               std::uint32_t sourceColumn, std::uint32_t sourceBottom, std::uint32_t bottom,
               const CanvasTarget& target) {
    const bool bits = FreeImage_GetBPP(source) == 1;
    const std::uint32_t bytes = StoredBytes(source, target);
    if (bytes == 0) {
        return 1;
    }
    const bool minIsWhite = bits && MinIsWhite(source);
    const bool packed = target.pixelBytes != bytes;
    const std::size_t count = static_cast<std::size_t>(target.width) * bytes;
    std::unique_ptr<double[]> sums(new (std::nothrow) double[count]);
    if (!sums) {
        return 0;
    }
    for (std::uint32_t y = 0; y < target.height; ++y) {
        const CContributionTable::SampleSpan& span = table.Span(bottom + y);
        if (bits) {
            std::fill_n(sums.get(), count, 0.0);
        }
        for (int i = span.firstTap; i <= span.lastTap; ++i) {
            const double w = span.weights[i - span.first];
            const BYTE* in = lines[static_cast<std::uint32_t>(i) - sourceBottom];
            if (bits) {
                for (std::uint32_t x = 0; x < target.width; ++x) {
                    sums[x] = sums[x] + w * BitCount(in, sourceColumn + x, minIsWhite);
                }
            } else {
                Accumulate(sums.get(), in + static_cast<std::size_t>(sourceColumn) * bytes, count,
                           w, i == span.firstTap);
            }
        }
        BYTE* out = target.origin + static_cast<std::size_t>(y) * target.stride;
        if (bits) {
            for (std::uint32_t x = 0; x < target.width; ++x) {
                out[x] = ByteFromBitSum(sums[x]);
            }
        } else if (packed) {
            for (std::uint32_t x = 0; x < target.width; ++x) {
                Store<3, true>(target, out + 2 * static_cast<std::size_t>(x), &sums[3 * x]);
            }
        } else {
            for (std::size_t j = 0; j < count; ++j) {
                out[j] = ByteFromSum(sums[j]);
            }
        }
    }
    return 1;
}

// An unchanged direction is copied, a 1-bit source turned into 0 and 255. `column` and
// `line` are the source pixel and line where the window starts.
void CopyWindow(FIBITMAP* source, const PassWindow& window, std::uint32_t column,
                std::uint32_t line, FIBITMAP* destination) {
    const unsigned bpp = FreeImage_GetBPP(source);
    if (FreeImage_GetBPP(destination) != (bpp == 1 ? 8 : bpp)) {
        return;
    }
    const Lines in(source, line);
    const Lines out(destination);
    if (bpp == 1) {
        const bool minIsWhite = MinIsWhite(source);
        for (std::uint32_t y = 0; y < window.height; ++y) {
            for (std::uint32_t x = 0; x < window.width; ++x) {
                out[y][x] = BitCount(in[y], column + x, minIsWhite) ? 255 : 0;
            }
        }
        return;
    }
    const bool wholeLines = column == 0 && window.width == FreeImage_GetWidth(source) &&
                            window.width == FreeImage_GetWidth(destination);
    if (wholeLines) {
        std::memcpy(out.bits, in.bits, static_cast<std::size_t>(out.pitch) * window.height);
        return;
    }
    const std::uint32_t bytes = BytesPerPixel(source);
    for (std::uint32_t y = 0; y < window.height; ++y) {
        std::memcpy(out[y], in[y] + static_cast<std::size_t>(column) * bytes,
                    static_cast<std::size_t>(window.width) * bytes);
    }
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
    CanvasTarget target = BitmapTarget(destination);
    target.width = window.width;
    target.height = window.height;
    if (StoredBytes(source, target) == 0) {
        return 1;
    }
    const CContributionTable table(*m_kernel, destinationWidth, sourceWidth, window.left,
                                   window.width);
    if (!table.Built()) {
        return 0;
    }
    FilterAcross(table, source, Lines(source, line), window.sourceLeft, window.left, target);
    return 1;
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
    CanvasTarget target = BitmapTarget(destination);
    target.width = window.width;
    target.height = window.height;
    if (StoredBytes(source, target) == 0) {
        return 1;
    }
    const CContributionTable table(*m_kernel, destinationHeight, sourceHeight, window.bottom,
                                   window.height);
    if (!table.Built()) {
        return 0;
    }
    return FilterDown(table, source, Lines(source), column, window.sourceBottom, window.bottom,
                      target);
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
    FilterAcross(table, source, Lines(source, target.bottom), 0, target.left, target);
    return 1;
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
    return FilterDown(table, source, Lines(source), target.left, 0, target.bottom, target);
}

// Only the window of the scaled picture that the canvas shows is computed: the second pass's
// table covers the window, and the first pass makes just the source lines (or columns) that
// this table reads, so the intermediate is about the size of the window.
int CFilteredScaler::Scale(FIBITMAP* source, int scaledWidth, int scaledHeight, int canvasDepth,
                           int canvasWidth, int canvasHeight, BYTE* canvasBits,
                           const CanvasMasks& masks) const {
    if (scaledWidth <= 0 || scaledHeight <= 0) {
        return 0;
    }
    const std::uint32_t width = FreeImage_GetWidth(source);
    const std::uint32_t height = FreeImage_GetHeight(source);
    const unsigned red = FreeImage_GetRedMask(source);
    const unsigned green = FreeImage_GetGreenMask(source);
    const unsigned blue = FreeImage_GetBlueMask(source);
    const int depth =
        FreeImage_GetBPP(source) == 1 ? 8 : static_cast<int>(FreeImage_GetBPP(source));
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(source);
    const auto scaledW = static_cast<std::uint32_t>(scaledWidth);
    const auto scaledH = static_cast<std::uint32_t>(scaledHeight);

    const CanvasTarget target =
        PlaceInCanvas(scaledW, scaledH, canvasDepth, canvasWidth, canvasHeight, canvasBits, masks);
    if (target.Empty()) {
        return 1;
    }
    if (ChangesHeightFirst(width, height, scaledW, scaledH)) {
        const CContributionTable across(*m_kernel, scaledW, width, target.left, target.width);
        if (!across.Built()) {
            return 0;
        }
        const auto firstColumn = static_cast<std::uint32_t>(across.LowestSource());
        const auto columns = static_cast<std::uint32_t>(across.HighestSource()) - firstColumn + 1;
        const Bitmap intermediate(FreeImage_AllocateT(type, static_cast<int>(columns),
                                                      static_cast<int>(target.height), depth, red,
                                                      green, blue));
        if (!intermediate) {
            return 0;
        }
        const PassWindow window{firstColumn, target.bottom, columns, target.height};
        if (!ScaleColumns(source, height, intermediate.get(), scaledH, window)) {
            return 0;
        }
        FilterAcross(across, intermediate.get(), Lines(intermediate.get()), firstColumn,
                     target.left, target);
        return 1;
    }
    const CContributionTable down(*m_kernel, scaledH, height, target.bottom, target.height);
    if (!down.Built()) {
        return 0;
    }
    const auto firstLine = static_cast<std::uint32_t>(down.LowestSource());
    const auto lines = static_cast<std::uint32_t>(down.HighestSource()) - firstLine + 1;
    const Bitmap intermediate(FreeImage_AllocateT(
        type, static_cast<int>(target.width), static_cast<int>(lines), depth, red, green, blue));
    if (!intermediate) {
        return 0;
    }
    const PassWindow window{target.left, firstLine, target.width, lines};
    if (!ScaleRows(source, width, intermediate.get(), scaledW, window)) {
        return 0;
    }
    return FilterDown(down, intermediate.get(), Lines(intermediate.get()), 0, firstLine,
                      target.bottom, target);
}
