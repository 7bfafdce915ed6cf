/*
 * Scales a whole picture in two separate passes with plain loops and places it centred in a
 * canvas. ScaleFiltered makes the kernel and turns a 16-bit picture into a 24-bit one; Scale then
 * picks the order of the passes, fills an intermediate bitmap with the first and sends that
 * through the other direction straight into the canvas. Both directions gather a line with Samples
 * and weigh it with FilterLine, so the arithmetic is the same for rows and columns. A filtered
 * pass rounds its results to bytes, which is why the order of the passes can change the final
 * levels.
 */
#include "FilteredOracle.h"

#include "pixels/BitmapHandle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace oracle {

namespace {

// Rounds half up and cuts to 0..255: 10.5 gives 11, and 255.6 becomes 256 and is cut to 255.
// Truncation goes towards zero, so -0.7 + 0.5 = -0.2 gives 0. The cuts must come before the cast,
// because converting a double outside BYTE's range is undefined.
BYTE Clamp(double sum) {
    const double t = std::trunc(sum + 0.5);
    if (t < 0) {
        return 0;
    }
    if (t > 255) {
        return 255;
    }
    return static_cast<BYTE>(t);
}

// Pixels are packed from the high bit down: x = 10 lies in byte 1, shifted right by 7 - 2 = 5. In
// a MINISWHITE picture a clear bit is white, so the bit is turned round to make white count 1
// there too.
int Counts(FIBITMAP* source, const BYTE* line, int x) {
    const int bit = (line[x / 8] >> (7 - (x % 8))) & 1;
    if (FreeImage_GetColorType(source) == FIC_MINISWHITE) {
        return bit ? 0 : 1;
    }
    return bit;
}

// Divides the line's length without padding by the width. It only works for pixels of whole bytes:
// 16 pixels of 1 bit would give 2 / 16 = 0, so Samples does not call it for them.
unsigned PixelBytes(FIBITMAP* bitmap) {
    return FreeImage_GetLine(bitmap) / FreeImage_GetWidth(bitmap);
}

// 16-bit pixels are left out because their channels do not end on byte boundaries, so weighing
// their bytes would mix parts of different colours.
bool Filterable(FIBITMAP* bitmap) {
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    return bpp == 1 || bpp == 8 || bpp == 24 || bpp == 32;
}

// The samples of one source line (or column) as bytes, `bytes` of them a sample; a 1-bit
// sample is its count.
struct Line {
    bool bits;
    unsigned bytes;
    std::vector<BYTE> samples;
    // With 3 bytes a sample, byte 1 of sample 2 is at 2 * 3 + 1 = 7. Nothing checks the range, so
    // the table's spans must stay within the gathered line.
    BYTE Sample(int i, unsigned k) const {
        return samples[static_cast<std::size_t>(i) * bytes + k];
    }
};

// Destination pixel u from its span's samples, every weight of the span from the first to the
// last, written as bytes at `out`.
void FilterPixel(const Line& line, const CContributionTable& table, std::uint32_t u, BYTE* out) {
    if (line.bits) {
        double sum = 0;
        for (int i = table.First(u); i <= table.Last(u); ++i) {
            sum = sum + table.Weight(u, i) * line.Sample(i, 0);
        }
        // The counts are scaled once, after the sum: one white sample of two at weight 0.5 gives
        // 0.5 * 255 = 127.5 and so 128. Scaling each sample first could change the last bits of
        // the sum and tip a tie.
        out[0] = Clamp(sum * 255);
        return;
    }
    // One sum for each byte of the pixel, so line.bytes must not exceed 4, the 32-bit case.
    double sums[4] = {0, 0, 0, 0};
    for (unsigned k = 0; k < line.bytes; ++k) {
        for (int i = table.First(u); i <= table.Last(u); ++i) {
            sums[k] = sums[k] + table.Weight(u, i) * line.Sample(i, k);
        }
        out[k] = Clamp(sums[k]);
    }
}

// Copies out row `index` if alongRow is true and column `index` otherwise, packed without gaps, so
// that the filter need not know the direction. Rows count from the start of the bitmap's memory,
// which in FreeImage is the bottom row.
Line Samples(FIBITMAP* source, std::uint32_t length, bool alongRow, std::uint32_t index) {
    Line samples;
    samples.bits = FreeImage_GetBPP(source) == 1;
    samples.bytes = samples.bits ? 1 : PixelBytes(source);
    samples.samples.reserve(static_cast<std::size_t>(length) * samples.bytes);
    const BYTE* bits = FreeImage_GetBits(source);
    const unsigned pitch = FreeImage_GetPitch(source);
    for (std::uint32_t i = 0; i < length; ++i) {
        const std::uint32_t x = alongRow ? i : index;
        const std::uint32_t y = alongRow ? index : i;
        const BYTE* line = bits + y * pitch;
        if (samples.bits) {
            samples.samples.push_back(static_cast<BYTE>(Counts(source, line, static_cast<int>(x))));
        } else {
            samples.samples.insert(samples.samples.end(), line + x * samples.bytes,
                                   line + (x + 1) * samples.bytes);
        }
    }
    return samples;
}

// outStep is the distance in bytes from one output pixel to the next; below the bytes of a sample,
// each pixel would overwrite part of the one before.
void FilterLine(const CContributionTable& table, std::uint32_t length, const Line& line, BYTE* out,
                std::size_t outStep) {
    for (std::uint32_t u = 0; u < length; ++u) {
        FilterPixel(line, table, u, out + u * outStep);
    }
}

void ConvertLines(FIBITMAP* source, FIBITMAP* destination, std::uint32_t width,
                  std::uint32_t height) {
    for (std::uint32_t y = 0; y < height; ++y) {
        BYTE* out = FreeImage_GetScanLine(destination, static_cast<int>(y));
        FreeImage_ConvertLine1To8(out, FreeImage_GetScanLine(source, static_cast<int>(y)),
                                  static_cast<int>(width));
        // The conversion writes 255 for a set bit and 0 for a clear one. Turning it round here
        // matches Counts, so that white stays white whether a line is converted or filtered.
        if (FreeImage_GetColorType(source) == FIC_MINISWHITE) {
            for (std::uint32_t x = 0; x < width; ++x) {
                out[x] = static_cast<BYTE>(255 - out[x]);
            }
        }
    }
}

void ScaleRows(const CResampleKernel& kernel, FIBITMAP* source, std::uint32_t width,
               std::uint32_t height, FIBITMAP* destination, std::uint32_t destinationWidth) {
    if (destinationWidth == width) {
        if (FreeImage_GetBPP(source) == 1) {
            ConvertLines(source, destination, destinationWidth, height);
        } else {
            // Copies all lines with their padding at once, which needs equal pitches: both bitmaps
            // must have the same width and depth.
            std::memcpy(FreeImage_GetBits(destination), FreeImage_GetBits(source),
                        FreeImage_GetPitch(destination) * height);
        }
        return;
    }
    const CContributionTable table(kernel, destinationWidth, width);
    // With any other depth the destination keeps what it held; such a source is only ever copied,
    // by the branch for equal widths.
    if (!Filterable(source)) {
        return;
    }
    // Taken from the destination because a 1-bit source is filtered into 8-bit pixels.
    const unsigned outBytes = FreeImage_GetBPP(destination) / 8;
    for (std::uint32_t y = 0; y < height; ++y) {
        FilterLine(table, destinationWidth, Samples(source, width, true, y),
                   FreeImage_GetScanLine(destination, static_cast<int>(y)), outBytes);
    }
}

// Works as ScaleRows does with the directions exchanged: equal heights are copied or converted,
// and a depth that cannot be filtered writes nothing.
void ScaleColumns(const CResampleKernel& kernel, FIBITMAP* source, std::uint32_t width,
                  std::uint32_t height, FIBITMAP* destination, std::uint32_t destinationHeight) {
    if (destinationHeight == height) {
        if (FreeImage_GetBPP(source) == 1) {
            ConvertLines(source, destination, width, destinationHeight);
        } else {
            std::memcpy(FreeImage_GetBits(destination), FreeImage_GetBits(source),
                        FreeImage_GetPitch(destination) * destinationHeight);
        }
        return;
    }
    const CContributionTable table(kernel, destinationHeight, height);
    if (!Filterable(source)) {
        return;
    }
    const unsigned outBytes = FreeImage_GetBPP(destination) / 8;
    // Has room for 4 bytes a pixel, the widest case, but is filled at steps of outBytes; one
    // buffer serves every column.
    std::vector<BYTE> column(destinationHeight * 4);
    for (std::uint32_t x = 0; x < width; ++x) {
        FilterLine(table, destinationHeight, Samples(source, height, false, x), column.data(),
                   outBytes);
        for (std::uint32_t y = 0; y < destinationHeight; ++y) {
            std::memcpy(
                FreeImage_GetBits(destination) + y * FreeImage_GetPitch(destination) + x * outBytes,
                column.data() + y * outBytes, outBytes);
        }
    }
}

// Rounds up to whole bytes, then to a multiple of 4: 50 pixels of 24 bits take 150 bytes and a
// stride of 152.
int Stride(int width, int depth) {
    return ((width * depth + 7) / 8 + 3) & ~3;
}

BYTE* Origin(int scaledWidth, int scaledHeight, int canvasDepth, int canvasWidth, int canvasHeight,
             BYTE* canvasBits) {
    const int d = canvasDepth == 1 ? 8 : canvasDepth;
    const int canvasStride = Stride(canvasWidth, d);
    const int scaledStride = Stride(scaledWidth, d);
    // Centres by bytes of stride, padding included, not by pixels. For 50 pixels in 101 at 24 bits
    // this is (304 - 152) / 2 = 76, lowered below to 75, column 25. At 8 bits, (104 - 52) / 2 = 26
    // is lowered to 24 although each pixel is one byte.
    int h = (canvasStride - scaledStride) / 2;
    if (d == 8 || d == 24) {
        h = h - h % 3;
    }
    if (d == 32) {
        h = h - h % 4;
    }
    // An odd difference rounds down: 3 rows in 8 leave 2 before the picture in memory and 3 after
    // it.
    const int v = (canvasHeight - scaledHeight) / 2;
    return canvasBits + v * canvasStride + h;
}

// The second pass after ScaleColumns, so the source already has scaledHeight rows and at least 8
// bits a pixel. Equal widths go through the table too, with no copy. Only the picture's own bytes
// are written, so the background and padding keep what the caller put there.
void ScaleRowsIntoCanvas(const CResampleKernel& kernel, FIBITMAP* source, std::uint32_t width,
                         std::uint32_t scaledWidth, std::uint32_t scaledHeight, int canvasDepth,
                         int canvasWidth, int canvasHeight, BYTE* canvasBits) {
    const CContributionTable table(kernel, scaledWidth, width);
    BYTE* origin = Origin(static_cast<int>(scaledWidth), static_cast<int>(scaledHeight),
                          canvasDepth, canvasWidth, canvasHeight, canvasBits);
    const int stride = Stride(canvasWidth, canvasDepth == 1 ? 8 : canvasDepth);
    const unsigned bytes = PixelBytes(source);
    for (std::uint32_t y = 0; y < scaledHeight; ++y) {
        std::vector<BYTE> line(scaledWidth * bytes);
        FilterLine(table, scaledWidth, Samples(source, width, true, y), line.data(), bytes);
        std::memcpy(origin + y * stride, line.data(), line.size());
    }
}

// The second pass after ScaleRows: the source already has the final width, so its column x lands
// in column x of the placed picture.
void ScaleColumnsIntoCanvas(const CResampleKernel& kernel, FIBITMAP* source, std::uint32_t height,
                            std::uint32_t scaledWidth, std::uint32_t scaledHeight, int canvasDepth,
                            int canvasWidth, int canvasHeight, BYTE* canvasBits) {
    const CContributionTable table(kernel, scaledHeight, height);
    BYTE* origin = Origin(static_cast<int>(scaledWidth), static_cast<int>(scaledHeight),
                          canvasDepth, canvasWidth, canvasHeight, canvasBits);
    const int stride = Stride(canvasWidth, canvasDepth == 1 ? 8 : canvasDepth);
    const unsigned bytes = PixelBytes(source);
    std::vector<BYTE> column(scaledHeight * bytes);
    for (std::uint32_t x = 0; x < scaledWidth; ++x) {
        FilterLine(table, scaledHeight, Samples(source, height, false, x), column.data(), bytes);
        for (std::uint32_t y = 0; y < scaledHeight; ++y) {
            std::memcpy(origin + y * stride + x * bytes, column.data() + y * bytes, bytes);
        }
    }
}

int Scale(const CResampleKernel& kernel, FIBITMAP* picture, int scaledWidth, int scaledHeight,
          int canvasDepth, int canvasWidth, int canvasHeight, BYTE* canvasBits) {
    const std::uint32_t w = FreeImage_GetWidth(picture);
    const std::uint32_t h = FreeImage_GetHeight(picture);
    // Filtered bits become grey levels, so a 1-bit picture needs an 8-bit intermediate.
    const unsigned d = FreeImage_GetBPP(picture) == 1 ? 8 : FreeImage_GetBPP(picture);
    const auto sw = static_cast<std::uint32_t>(scaledWidth);
    const auto sh = static_cast<std::uint32_t>(scaledHeight);
    // Compares the pixels of the two possible intermediates, sw x h and w x sh, and takes the
    // smaller; a tie changes the width first. From 100x50 to 60x25, 3000 > 2500 changes the height
    // first.
    if (sw * h > w * sh) {
        BitmapHandle intermediate(
            FreeImage_AllocateT(FreeImage_GetImageType(picture), static_cast<int>(w), scaledHeight,
                                static_cast<int>(d), FreeImage_GetRedMask(picture),
                                FreeImage_GetGreenMask(picture), FreeImage_GetBlueMask(picture)));
        // Fails before anything is written to the canvas.
        if (!intermediate) {
            return 0;
        }
        ScaleColumns(kernel, picture, w, h, intermediate.get(), sh);
        ScaleRowsIntoCanvas(kernel, intermediate.get(), w, sw, sh, canvasDepth, canvasWidth,
                            canvasHeight, canvasBits);
    } else {
        BitmapHandle intermediate(
            FreeImage_AllocateT(FreeImage_GetImageType(picture), scaledWidth, static_cast<int>(h),
                                static_cast<int>(d), FreeImage_GetRedMask(picture),
                                FreeImage_GetGreenMask(picture), FreeImage_GetBlueMask(picture)));
        if (!intermediate) {
            return 0;
        }
        ScaleRows(kernel, picture, w, h, intermediate.get(), sw);
        ScaleColumnsIntoCanvas(kernel, intermediate.get(), h, sw, sh, canvasDepth, canvasWidth,
                               canvasHeight, canvasBits);
    }
    return 1;
}

}  // namespace

int ScaleFiltered(FIBITMAP* source, int scaledWidth, int scaledHeight, unsigned kernelType,
                  int canvasDepth, int canvasWidth, int canvasHeight, BYTE* canvasBits) {
    const std::unique_ptr<CResampleKernel> kernel(
        CreateResampleKernel(static_cast<int>(kernelType)));
    // The second pass writes as many bytes a pixel as its source has, whatever canvasDepth says,
    // so this path needs a canvas of 24 bits.
    if (FreeImage_GetBPP(source) == 16) {
        BitmapHandle copy(FreeImage_ConvertTo24Bits(source));
        return Scale(*kernel, copy.get(), scaledWidth, scaledHeight, canvasDepth, canvasWidth,
                     canvasHeight, canvasBits);
    }
    return Scale(*kernel, source, scaledWidth, scaledHeight, canvasDepth, canvasWidth, canvasHeight,
                 canvasBits);
}

}  // namespace oracle
