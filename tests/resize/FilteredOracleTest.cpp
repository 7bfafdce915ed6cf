#include "FilteredOracle.h"
#include "ResizePictures.h"
#include "pixels/PixelLayout.h"
#include "resize/Resize.h"
#include "support/InstructionSets.h"
#include "support/PictureDifference.h"
#include "support/ViewGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr BYTE kFill = 0xA0;

enum class Source { kBitsMinIsBlack, kBitsMinIsWhite, kGrey, k565, k555, kRgb, kRgba };

struct DepthCase {
    const char* name;
    Source source;
    unsigned bpp;
};

const DepthCase kDepths[] = {
    {"1-bit black to white", Source::kBitsMinIsBlack, 1},
    {"1-bit white to black", Source::kBitsMinIsWhite, 1},
    {"8-bit grey", Source::kGrey, 8},
    {"16-bit 5-6-5", Source::k565, 16},
    {"16-bit 5-5-5", Source::k555, 16},
    {"24-bit", Source::kRgb, 24},
    {"32-bit", Source::kRgba, 32},
};

BitmapHandle MakeSource(Source source, unsigned width, unsigned height, std::uint32_t seed) {
    switch (source) {
        case Source::kBitsMinIsWhite:
            return MakeMinIsWhitePicture(width, height, seed);
        case Source::k565:
            return MakeSixteenBitPicture(width, height, true, seed);
        case Source::k555:
            return MakeSixteenBitPicture(width, height, false, seed);
        case Source::kBitsMinIsBlack:
            return MakeRandomPicture(width, height, 1, seed);
        case Source::kGrey:
            return MakeRandomPicture(width, height, 8, seed);
        case Source::kRgb:
            return MakeRandomPicture(width, height, 24, seed);
        case Source::kRgba:
            return MakeRandomPicture(width, height, 32, seed);
    }
    return nullptr;
}

int Level(unsigned value, unsigned mask) {
    if (mask == 0) {
        return 0;
    }
    unsigned shift = 0;
    while (((mask >> shift) & 1) == 0) {
        ++shift;
    }
    const unsigned largest = mask >> shift;
    return static_cast<int>(std::lround(value * largest / 255.0)) << shift;
}

// Where canvas pixel c (or row r, from the bottom) finds the scaled picture: the window at the
// view's scroll position of a larger picture, or the centred picture; -1 on the background.
int ScaledIndex(int canvasIndex, int windowStart, int scaled, int canvas, int centredOffset) {
    const int index = scaled > canvas ? canvasIndex + windowStart : canvasIndex - centredOffset;
    return index >= 0 && index < scaled ? index : -1;
}

int CentredColumn(int scaledWidth, int canvasWidth, int depth) {
    const int d = depth == 1 ? 8 : depth;
    auto stride = [d](int width) { return ((width * d + 7) / 8 + 3) & ~3; };
    int h = (stride(canvasWidth) - stride(scaledWidth)) / 2;
    if (d == 8 || d == 24) {
        h = h - h % 3;
    }
    if (d == 32) {
        h = h - h % 4;
    }
    return h / (d / 8);
}

struct Geometry {
    unsigned width, height;
    int scaledWidth, scaledHeight, canvasWidth, canvasHeight;
};

std::string Describe(const std::string& picture, const KernelEntry& kernel, const Geometry& g) {
    return picture + ", " + kernel.name + ": " + std::to_string(g.width) + "x" +
           std::to_string(g.height) + " scaled to " + std::to_string(g.scaledWidth) + "x" +
           std::to_string(g.scaledHeight) + " in a canvas " + std::to_string(g.canvasWidth) + "x" +
           std::to_string(g.canvasHeight);
}

// The whole scaled picture from the oracle, cropped or centred as the canvas shows it.
std::vector<BYTE> Expected(FIBITMAP* picture, const KernelEntry& kernel, const Geometry& g,
                           int canvasDepth) {
    const bool sixteen = canvasDepth == 16;
    const int wholeDepth = sixteen ? 24 : canvasDepth;
    const std::uint32_t wholeStride = RowStride(static_cast<std::uint32_t>(g.scaledWidth),
                                                static_cast<std::uint32_t>(wholeDepth));
    std::vector<BYTE> whole(wholeStride * static_cast<std::size_t>(g.scaledHeight));
    EXPECT_EQ(oracle::ScaleFiltered(picture, g.scaledWidth, g.scaledHeight, kernel.type, wholeDepth,
                                    g.scaledWidth, g.scaledHeight, whole.data()),
              1);

    const std::uint32_t stride = RowStride(static_cast<std::uint32_t>(g.canvasWidth),
                                           static_cast<std::uint32_t>(canvasDepth));
    std::vector<BYTE> canvas(stride * static_cast<std::size_t>(g.canvasHeight), kFill);
    const int left = CentredColumn(g.scaledWidth, g.canvasWidth, canvasDepth);
    const int below = (g.canvasHeight - g.scaledHeight) / 2;
    const int inBytes = wholeDepth / 8, outBytes = canvasDepth / 8;
    for (int r = 0; r < g.canvasHeight; ++r) {
        const int sy =
            ScaledIndex(r,
                        static_cast<int>(FrameBottomOf(static_cast<std::uint32_t>(g.scaledHeight),
                                                       static_cast<std::uint32_t>(g.canvasHeight))),
                        g.scaledHeight, g.canvasHeight, below);
        for (int c = 0; c < g.canvasWidth && sy >= 0; ++c) {
            const int sx = ScaledIndex(
                c,
                static_cast<int>(FrameScrollOf(static_cast<std::uint32_t>(g.scaledWidth),
                                               static_cast<std::uint32_t>(g.canvasWidth))),
                g.scaledWidth, g.canvasWidth, left);
            if (sx < 0) {
                continue;
            }
            const BYTE* in = whole.data() + sy * wholeStride + sx * inBytes;
            BYTE* out = canvas.data() + r * stride + c * outBytes;
            if (sixteen) {
                const int pixel = Level(in[2], FreeImage_GetRedMask(picture)) |
                                  Level(in[1], FreeImage_GetGreenMask(picture)) |
                                  Level(in[0], FreeImage_GetBlueMask(picture));
                out[0] = static_cast<BYTE>(pixel & 0xFF);
                out[1] = static_cast<BYTE>(pixel >> 8);
            } else {
                std::copy(in, in + inBytes, out);
            }
        }
    }
    return canvas;
}

// One render of the picture, g.width x g.height, against the oracle's crop of the whole.
void ExpectOraclesBytes(FIBITMAP* picture, const KernelEntry& kernel, const Geometry& g) {
    const int canvasDepth = static_cast<int>(CanvasDepth(FreeImage_GetBPP(picture)));
    const std::vector<BYTE> expected = Expected(picture, kernel, g, canvasDepth);
    GuardedTarget canvas(expected.size(), kFill);
    ASSERT_EQ(ScaleFiltered(picture, g.scaledWidth, g.scaledHeight, kernel.type, canvasDepth,
                            g.canvasWidth, g.canvasHeight, canvas.data()),
              1);
    ASSERT_TRUE(canvas.GuardsIntact());
    ASSERT_TRUE(SamePicture(canvas.Bytes(), expected,
                            RowStride(static_cast<std::uint32_t>(g.canvasWidth),
                                      static_cast<std::uint32_t>(canvasDepth)),
                            static_cast<std::size_t>(canvasDepth) / 8));
}

// The same for a picture made from `seed`.
void ExpectOraclesBytes(const DepthCase& depth, const KernelEntry& kernel, const Geometry& g,
                        std::uint32_t seed) {
    SCOPED_TRACE(Describe(depth.name, kernel, g));
    const BitmapHandle picture = MakeSource(depth.source, g.width, g.height, seed);
    ExpectOraclesBytes(picture.get(), kernel, g);
}

// Small pictures, shrunk and enlarged, in canvases that hold them or show a window of them,
// down to scaled pictures many times the canvas.
Geometry RandomGeometry(std::mt19937& random) {
    auto length = [&random](int limit) { return 1 + static_cast<int>(random() % limit); };
    const int limits[] = {14, 40, 160};
    Geometry g{};
    g.width = static_cast<unsigned>(length(12));
    g.height = static_cast<unsigned>(length(12));
    g.scaledWidth = length(limits[random() % 3]);
    g.scaledHeight = length(limits[random() % 3]);
    g.canvasWidth = length(24);
    g.canvasHeight = length(24);
    return g;
}

// Every instruction set that this processor runs, the plain fallback included, gives the
// oracle's bytes.
TEST(FilteredOracle, EveryCanvasPixelIsTheWholeScaledPicturesPixel) {
    OnEveryInstructionSet([] {
        std::mt19937 random(2024);
        for (const DepthCase& depth : kDepths) {
            for (const KernelEntry& kernel : ResampleKernels()) {
                for (int round = 0; round < 30; ++round) {
                    const Geometry g = RandomGeometry(random);
                    ASSERT_NO_FATAL_FAILURE(
                        ExpectOraclesBytes(depth, kernel, g, static_cast<std::uint32_t>(round)));
                }
            }
        }
    });
}

// Lines of several blocks of the row pass, heights that its groups of lines do not divide, and
// canvases of several bands of rows in both orders, shrunk, enlarged and windowed, with every
// kernel.
TEST(FilteredOracle, LongAndManyLinesGiveTheOraclesBytes) {
    OnEveryInstructionSet([] {
        const Geometry geometries[] = {
            {301, 23, 203, 37, 210, 40},    {97, 13, 301, 29, 150, 27},
            {160, 9, 129, 9, 129, 9},       {40, 150, 37, 290, 40, 300},
            {40, 150, 37, 290, 40, 200},    {60, 150, 290, 300, 200, 290},
            {301, 200, 203, 131, 150, 140},
        };
        for (const DepthCase& depth : kDepths) {
            for (const KernelEntry& kernel : ResampleKernels()) {
                for (const Geometry& g : geometries) {
                    ASSERT_NO_FATAL_FAILURE(ExpectOraclesBytes(depth, kernel, g, 11));
                }
            }
        }
    });
}

// Box shrinks by whole and fractional factors, whose spans all weigh the same: 3.125 (the
// usual fit), 3, 4, 5, 7, 1.06, 33; and 6 and 260, whose spans keep the double passes (an
// even count other than a power of two, and too many taps). Picture and canvas both ways
// round, windows included.
TEST(FilteredOracle, BoxShrinksGiveTheOraclesBytes) {
    OnEveryInstructionSet([] {
        const Geometry geometries[] = {
            {250, 100, 80, 32, 80, 32}, {90, 31, 30, 10, 31, 12},  {64, 48, 16, 12, 10, 9},
            {100, 35, 20, 7, 24, 9},    {140, 70, 20, 10, 20, 10}, {17, 170, 16, 160, 17, 150},
            {99, 66, 3, 2, 5, 5},       {120, 60, 20, 10, 21, 11}, {520, 30, 2, 20, 3, 18},
            {75, 250, 24, 80, 20, 70},
        };
        for (const DepthCase& depth : kDepths) {
            for (const Geometry& g : geometries) {
                ASSERT_NO_FATAL_FAILURE(
                    ExpectOraclesBytes(depth, ResampleKernels()[KERNEL_BOX], g, 5));
            }
        }
    });
}

// A ramp or an edge along the line in every byte, another one in each byte of a pixel and in
// each row: rising over the whole line, a step from 0 to 255 in the middle, falling, a step down.
BitmapHandle MakeRampsAndEdges(unsigned width, unsigned height, unsigned bpp) {
    BitmapHandle picture = MakePicture(width, height, bpp);
    const unsigned bytes = bpp / 8;
    for (unsigned y = 0; y < height; ++y) {
        BYTE* line = FreeImage_GetScanLine(picture.get(), static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x) {
            const unsigned rising = x * 255 / std::max(width - 1, 1u);
            const unsigned step = 2 * x < width ? 0 : 255;
            const unsigned levels[] = {rising, step, 255 - rising, 255 - step};
            for (unsigned k = 0; k < bytes; ++k) {
                line[x * bytes + k] = static_cast<BYTE>(levels[(k + y) % 4]);
            }
        }
    }
    return picture;
}

struct Factor {
    int times;
    int over;
};

// Shrinks and enlargements by simple fractions. Their sample centres fall on whole source
// pixels and on sevenths, thirds and halves of them, where kernels have exact zeros and spans
// get zero weights at their ends; 39/5 is the worked example's.
const Factor kFactors[] = {
    {1, 7}, {1, 5}, {2, 7}, {1, 3}, {1, 2}, {2, 3}, {5, 7}, {6, 7}, {8, 7},  {4, 3},  {3, 2},
    {2, 1}, {7, 3}, {5, 2}, {3, 1}, {7, 2}, {4, 1}, {5, 1}, {7, 1}, {39, 5}, {11, 1},
};

// Every kernel on lines of every width up to 80, each scaled by every factor: with its height
// kept, which changes the height first when the width grows, and for enlargements up to 3.5
// also with its height made 3.5 times as large, which then changes the width first. Of the
// two, one canvas is as wide as the scaled picture and the other shows the middle two thirds
// of it, by turns from one width to the next. Spans at both ends of a line, spans with
// negative lobes over edges and spans whose end weights are exact zeros all meet the padded
// row pass here.
TEST(FilteredOracle, EveryKernelGivesTheOraclesBytesOnRampsAndEdges) {
    OnEveryInstructionSet([] {
        for (const unsigned bpp : {8u, 24u, 32u}) {
            const std::string name = std::to_string(bpp) + "-bit ramps and edges";
            for (unsigned width = 1; width <= 80; ++width) {
                const BitmapHandle picture = MakeRampsAndEdges(width, 2, bpp);
                const bool wholeFirst = width % 2 == 0;
                for (const Factor& f : kFactors) {
                    const int w = static_cast<int>(width);
                    const int scaled = std::max(1, (w * f.times + f.over / 2) / f.over);
                    const int window = std::max(1, scaled - scaled / 3);
                    std::vector<Geometry> geometries{
                        {width, 2, scaled, 2, wholeFirst ? scaled : window, 2}};
                    if (f.times > f.over && 2 * f.times <= 7 * f.over) {
                        geometries.push_back(
                            {width, 2, scaled, 7, wholeFirst ? window : scaled, 4});
                    }
                    for (const KernelEntry& kernel : ResampleKernels()) {
                        for (const Geometry& g : geometries) {
                            SCOPED_TRACE(Describe(name, kernel, g));
                            ASSERT_NO_FATAL_FAILURE(ExpectOraclesBytes(picture.get(), kernel, g));
                        }
                    }
                }
            }
        }
    });
}

// An 8-bit grey line whose pixel x holds step * x, enlarged into a canvas of the scaled size,
// and the levels that pixels firstPixel onwards hold in every row. Each level is the span's
// weights from the contribution table times the line's pixels, summed in double and rounded
// half up.
struct WorkedRow {
    const char* name;
    KernelType kernel;
    unsigned step;
    Geometry geometry;
    int firstPixel;
    std::vector<int> levels;
};

const WorkedRow kWorkedRows[] = {
    // Pixel 448's centre is source pixel 57 exactly: its span's weights are 0, 0, 1, 0, 0. The
    // sums are 57.128, 57.256, 57.385, 57.513, 57.641 and 57.769, the ramp's own values there.
    {"CatmullRom75To585",
     KERNEL_CATMULLROM,
     1,
     {75, 1, 585, 8, 585, 8},
     449,
     {57, 57, 57, 58, 58, 58}},
    // Pixel 64's centre is source pixel 27 1/7, 8/7 from pixel 26, where the kernel is 0. The
    // kernel keeps a ramp straight: the sums are 3u - 2 for pixel u.
    {"Bicubic33To77",
     KERNEL_BICUBIC,
     7,
     {33, 1, 77, 4, 77, 4},
     62,
     {184, 187, 190, 193, 196, 199, 202, 205, 208}},
};

TEST(FilteredOracle, WorkedEnlargementsGiveTheirLevels) {
    OnEveryInstructionSet([] {
        for (const WorkedRow& row : kWorkedRows) {
            SCOPED_TRACE(row.name);
            const Geometry& g = row.geometry;
            std::vector<BYTE> line(g.width);
            for (unsigned x = 0; x < g.width; ++x) {
                line[x] = static_cast<BYTE>(x * row.step);
            }
            const BitmapHandle picture = MakePicture(g.width, 1, 8, {line});
            const std::size_t stride = RowStride(static_cast<std::uint32_t>(g.canvasWidth), 8);
            GuardedTarget canvas(stride * static_cast<std::size_t>(g.canvasHeight), kFill);
            ASSERT_EQ(ScaleFiltered(picture.get(), g.scaledWidth, g.scaledHeight, row.kernel, 8,
                                    g.canvasWidth, g.canvasHeight, canvas.data()),
                      1);
            ASSERT_TRUE(canvas.GuardsIntact());
            const std::vector<BYTE> bytes = canvas.Bytes();
            for (int y = 0; y < g.canvasHeight; ++y) {
                const auto from =
                    bytes.begin() + static_cast<std::ptrdiff_t>(y * stride) + row.firstPixel;
                EXPECT_EQ(
                    std::vector<int>(from, from + static_cast<std::ptrdiff_t>(row.levels.size())),
                    row.levels)
                    << "row " << y;
            }
            EXPECT_NO_FATAL_FAILURE(
                ExpectOraclesBytes(picture.get(), ResampleKernels()[row.kernel], g));
        }
    });
}

}  // namespace
