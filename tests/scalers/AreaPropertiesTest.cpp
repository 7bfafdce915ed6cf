// Properties that every scaler of the area family keeps; each scaler's test file instantiates
// them.
#include "pixels/PixelLayout.h"
#include "support/InstructionSets.h"
#include "support/PictureDifference.h"
#include "support/ViewGeometry.h"
#include "tests/scalers/AreaHarness.h"

#include <algorithm>
#include <cmath>

namespace {

// Debug builds are the sanitizer builds: fewer cases keep them quick.
#ifdef NDEBUG
constexpr int kRandomCases = 2500;
#else
constexpr int kRandomCases = 250;
#endif

// Fixed, so that a failing case comes back under the same number when the test is run again.
constexpr std::uint32_t kSeed = 20261222;
// Background of the targets: where one scaler draws and the other does not, this byte shows the
// difference.
constexpr BYTE kFill = 0x3C;

// Half the draws stay within 12 pixels, where the specially treated last row and column make up
// much of the picture; the rest range to 300.
unsigned RandomSize(std::mt19937& random) {
    const unsigned most = random() % 2 ? 12 : 300;
    return std::uniform_int_distribution<unsigned>(1, most)(random);
}

// Uniform in the logarithm, so a range of 1/20 to 20 enlarges as often as it shrinks. Rounding
// through exp and float can step past an end of the range, hence the clamp.
float RandomDivisor(std::mt19937& random, const AreaScaler& scaler) {
    std::uniform_real_distribution<double> exponent(std::log(scaler.minDivisor),
                                                    std::log(scaler.maxDivisor));
    const auto divisor = static_cast<float>(std::exp(exponent(random)));
    return std::clamp(divisor, scaler.minDivisor, scaler.maxDivisor);
}

// Two renders of one geometry hold the same picture.
testing::AssertionResult SameTargets(const Rendering& a, const Rendering& b, const AreaGeometry& g,
                                     unsigned bpp) {
    // The geometry supplies the width and so the stride, which must fit both targets. The scalers'
    // return values are left for the caller to compare.
    const unsigned depth = CanvasDepth(bpp);
    return SamePicture(a.target.Bytes(), b.target.Bytes(), RowStride(g.TargetWidth(), depth),
                       depth / 8);
}

// The divisors of a list that the scaler's callers use.
std::vector<float> DivisorsOf(const AreaScaler& scaler, std::vector<float> divisors) {
    // Both ends count as used: 1.0 stays for the enlarge scalers and goes for the shrink, whose
    // range starts just above it.
    std::erase_if(divisors,
                  [&](float d) { return d < scaler.minDivisor || d > scaler.maxDivisor; });
    return divisors;
}

// What the area family draws of a source pixel that it copies: a 32-bit pixel opaque.
std::vector<BYTE> AreaCopiedPixel(FIBITMAP* source, unsigned r, unsigned c) {
    std::vector<BYTE> bytes = CopiedPixel(source, r, c);
    if (bytes.size() == 4) {
        bytes[3] = 0xFF;
    }
    return bytes;
}

std::vector<BYTE> TargetPixel(const GuardedTarget& target, const AreaGeometry& g, unsigned depth,
                              unsigned i, unsigned j) {
    // i counts rows from the start of the buffer, which is the bottom of the picture. The braces
    // below build the vector from a pointer range, one element per byte of the pixel.
    const std::size_t bytes = depth / 8;
    const BYTE* pixel = target.data() + i * RowStride(g.TargetWidth(), depth) + j * bytes;
    return {pixel, pixel + bytes};
}

// Magnifications far beyond 20, where only a window of a huge scaled picture is drawn.
float DeepDivisor(std::mt19937& random) {
    // A side of 300 at 1/5000 becomes 1,500,000 scaled pixels, far past the 32767 at which the
    // oracle's scroll range ends, so the capped scroll position is tested too.
    return static_cast<float>(1.0 / std::uniform_int_distribution<int>(21, 5000)(random));
}

}  // namespace

// Demands the same return value and the same target bytes from a scaler and its oracle. Depths of
// 4 and 16 bits are among the draws, so leaving the target untouched is compared as well.
TEST_P(AreaScalerTest, MatchesTheOracleOnRandomGeometry) {
    const AreaScaler& scaler = GetParam();
    OnEveryInstructionSet([&] {
        // Seeded inside the callback, so each run of it meets the same cases and a case number
        // keeps its meaning.
        std::mt19937 random(kSeed);
        for (int n = 0; n < kRandomCases; ++n) {
            const SourceKind kind = AllSourceKinds()[random() % AllSourceKinds().size()];
            const unsigned width = RandomSize(random);
            const unsigned height = RandomSize(random);
            // One case in ten goes deep, except for the shrink, whose range lies above 1.
            const bool deep = scaler.minDivisor < 1 && n % 10 == 0;
            const float divisor = deep ? DeepDivisor(random) : RandomDivisor(random, scaler);
            const AreaGeometry g = RandomGeometry(random, width, height, divisor, random() % 2);
            const BitmapHandle picture = MakeRandomPicture(width, height, kind.bpp, random());
            // A read past the picture may still leave the output right, so the comparison alone
            // would miss it; the tight copy has no padding to hide it.
            const TightPicture source(picture.get(), kind.minIsWhite);
            // Every other case under the grey ramp, which 8-bit sources read in place.
            auto palette = n % 2 ? ScrambledPalette(random()) : GreyRamp();
            SCOPED_TRACE(testing::Message()
                         << "case " << n << ": " << width << "x" << height << " at " << kind.bpp
                         << " bits" << (kind.minIsWhite ? " (min is white)" : "") << ", divisor "
                         << divisor << ", " << g.Describe());

            const Rendering expected =
                Render(scaler.oracle, source.get(), g, palette.data(), kFill);
            const Rendering actual =
                Render(scaler.production, source.get(), g, palette.data(), kFill);
            // Guards come before the comparison, and the oracle's before the scaler's: an
            // expectation that ran out of its target would say nothing about the scaler.
            ASSERT_TRUE(expected.target.GuardsIntact()) << "the oracle wrote outside the target";
            ASSERT_TRUE(actual.target.GuardsIntact()) << "a write outside the target";
            ASSERT_EQ(actual.result, expected.result);
            ASSERT_TRUE(SameTargets(actual, expected, g, kind.bpp));
        }
    });
}

// One value in must give the same value out at each zoom, which needs footprint weights that sum
// to their divisor. With a source of 37 by 23 and a canvas of 40 by 30 the divisors cover both
// cropped and centred renders.
TEST_P(AreaScalerTest, FlatPictureStaysFlat) {
    const AreaScaler& scaler = GetParam();
    const auto ramp = GreyRamp();
    constexpr BYTE kFlat = 0x5A;
    for (const unsigned bpp : {1u, 8u, 24u, 32u}) {
        for (const float divisor : DivisorsOf(
                 scaler, {1.0f / 20, 1.0f / 7.3f, 0.5f, 0.77f, 1.0f, 1.01f, 1.7f, 3.2f, 20.0f})) {
            const BitmapHandle picture = MakeFlatPicture(37, 23, bpp, kFlat);
            const AreaGeometry g =
                FullRender(ScaledSize(37, divisor), ScaledSize(23, divisor), 40, 30);
            SCOPED_TRACE(testing::Message() << bpp << " bits, divisor " << divisor);
            auto palette = ramp;
            const Rendering r = Render(scaler.production, picture.get(), g, palette.data(), 0xA0);
            ASSERT_EQ(r.result, 1);
            ASSERT_TRUE(r.target.GuardsIntact());
            // A lit 1-bit pixel is drawn as 255 under the grey ramp, so kFlat does not apply to
            // it.
            const BYTE value = bpp == 1 ? 255 : kFlat;
            const unsigned channels = bpp >= 24 ? 3 : 1;
            const std::vector<BYTE> bytes = r.target.Bytes();
            const auto drawn = std::count(bytes.begin(), bytes.end(), value);
            // An exact count, so a missing row fails as surely as an extra one. At divisor 3.2 the
            // scaled size is 12 by 7: 84 pixels, or 252 matching bytes at 24 bits.
            EXPECT_EQ(drawn, std::min(g.scaledWidth, g.canvasWidth) *
                                 std::min(g.scaledHeight, g.canvasHeight) * channels);
            // The remaining bytes must be background, apart from the opaque fourth byte of 32-bit
            // pixels, which the count above leaves out.
            EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [&](BYTE b) {
                return b == value || b == 0xA0 || (bpp == 32 && b == 0xFF);
            }));
        }
    }
}

// At the source's own size every position is a whole source pixel: the target holds an exact
// copy of the window, in full renders and region renders alike.
TEST_P(AreaScalerTest, ScaledToTheSourceSizeCopiesExactly) {
    // The step is 16 in both directions, so one source pixel carries the full weight: (v * 256 +
    // 128) / 256 is v again. The size is set directly and not through a divisor, so the shrink
    // scaler runs too.
    const AreaScaler& scaler = GetParam();
    std::mt19937 random(kSeed);
    const auto ramp = GreyRamp();
    for (const SourceKind kind : AllSourceKinds()) {
        // These depths are not drawn, so there is no copy to expect.
        if (kind.bpp == 4 || kind.bpp == 16) {
            continue;
        }
        const unsigned width = 29, height = 17;
        const BitmapHandle picture = MakeRandomPicture(width, height, kind.bpp, random());
        const TightPicture source(picture.get(), kind.minIsWhite);
        const unsigned depth = CanvasDepth(kind.bpp);
        for (int n = 0; n < 20; ++n) {
            AreaGeometry g = FullRender(width, height, 1 + random() % width, 1 + random() % height);
            // Where the window starts in a full render; a region replaces both values below. The
            // canvas is no larger than the picture, so the window fills the target and each target
            // pixel can be checked.
            unsigned left = FrameScrollOf(width, g.canvasWidth);
            unsigned bottom = FrameBottomOf(height, g.canvasHeight);
            if (n % 2) {
                g.region = 1;
                g.regionWidth = 1 + random() % width;
                g.regionHeight = 1 + random() % height;
                // Where the picture fits the canvas the region must hold all of it.
                if (g.canvasWidth == width) {
                    g.regionWidth = width;
                }
                if (g.canvasHeight == height) {
                    g.regionHeight = height;
                }
                // The added 1 keeps the modulus above zero when the region is as large as the
                // picture, and the start is then 0.
                g.regionLeft = random() % (width - g.regionWidth + 1);
                g.regionTop = random() % (height - g.regionHeight + 1);
                left = g.regionLeft;
                // Tops count downwards and rows are stored upwards: height 17, top 3 and region
                // height 5 put the bottom at row 9.
                bottom = height - g.regionTop - g.regionHeight;
            }
            SCOPED_TRACE(testing::Message() << kind.bpp << " bits, " << g.Describe());
            auto palette = ramp;
            const Rendering r = Render(scaler.production, source.get(), g, palette.data(), kFill);
            ASSERT_EQ(r.result, 1);
            ASSERT_TRUE(r.target.GuardsIntact());
            for (unsigned i = 0; i < g.TargetHeight(); ++i) {
                for (unsigned j = 0; j < g.TargetWidth(); ++j) {
                    ASSERT_EQ(TargetPixel(r.target, g, depth, i, j),
                              AreaCopiedPixel(source.get(), bottom + i, left + j))
                        << "row " << i << ", column " << j;
                }
            }
        }
    }
}

// A region that shows the same window as a full render holds the same bytes, at any zoom.
TEST_P(AreaScalerTest, RegionOfTheFullWindowEqualsTheFullRender) {
    const AreaScaler& scaler = GetParam();
    std::mt19937 random(kSeed + 1);
    for (int n = 0; n < kRandomCases / 10; ++n) {
        // An index below 5 keeps to the drawn depths; the last two kinds would compare two
        // untouched targets.
        const SourceKind kind = AllSourceKinds()[random() % 5];
        const unsigned width = RandomSize(random), height = RandomSize(random);
        const AreaGeometry full =
            RandomGeometry(random, width, height, RandomDivisor(random, scaler), false);
        AreaGeometry region = full;
        region.region = 1;
        region.regionWidth = full.canvasWidth;
        region.regionHeight = full.canvasHeight;
        // A start is set only where the picture is cropped; elsewhere it has no effect and stays
        // 0. The top takes the scroll position unflipped, because both count from the top.
        if (full.scaledWidth > full.canvasWidth) {
            region.regionLeft = FrameScrollOf(full.scaledWidth, full.canvasWidth);
        }
        if (full.scaledHeight > full.canvasHeight) {
            region.regionTop = FrameScrollOf(full.scaledHeight, full.canvasHeight);
        }
        const BitmapHandle picture = MakeRandomPicture(width, height, kind.bpp, random());
        auto palette = ScrambledPalette(random());
        SCOPED_TRACE(testing::Message() << kind.bpp << " bits, " << region.Describe());
        const Rendering a = Render(scaler.production, picture.get(), full, palette.data(), kFill);
        const Rendering b = Render(scaler.production, picture.get(), region, palette.data(), kFill);
        // The full geometry describes both targets, since the region was given the canvas's size.
        ASSERT_TRUE(SameTargets(a, b, full, kind.bpp));
    }
}

// Every window is a crop of the whole scaled picture: a region anywhere inside it, and a
// frame's canvas, hold the same pixels as one render of the whole picture at the same place,
// at whole and fractional zooms alike. So the strips that a scroll exposes join the frame.
TEST_P(AreaScalerTest, EveryWindowIsTheCropOfTheWholeScaledPicture) {
    // The oracle is not involved: the scaler is held against its own render of the whole picture,
    // which catches positions that depend on where a window starts.
    const AreaScaler& scaler = GetParam();
    std::mt19937 random(kSeed + 2);
    const std::vector<float> divisors =
        DivisorsOf(scaler, {1 / 13.0f, 0.125f, 1 / 2.59374f, 0.5f, 0.62f, 1.0f, 1.1f, 1.7f, 2.0f,
                            2.593742f, 4.0f, 7.3f});
    for (const float divisor : divisors) {
        for (int n = 0; n < 16; ++n) {
            const unsigned width = 3 + random() % 40, height = 3 + random() % 40;
            const std::uint32_t scaledWidth = ScaledSize(width, divisor);
            const std::uint32_t scaledHeight = ScaledSize(height, divisor);
            // The canvas draws below take a remainder by the scaled size minus 1, which must not
            // be zero. Small pictures do get here: 3 pixels at 7.3 give 0.91, truncated to 0.
            if (scaledWidth < 2 || scaledHeight < 2) {
                continue;
            }
            // Canvas and scaled picture agree in size, so nothing is scrolled or centred and
            // target pixels are scaled pixels one to one.
            const AreaGeometry whole =
                FullRender(scaledWidth, scaledHeight, scaledWidth, scaledHeight);
            // A canvas smaller than the picture in one direction or both, odd and even
            // differences alike.
            const std::uint32_t canvasWidth =
                n % 3 == 0 ? scaledWidth : 1 + random() % (scaledWidth - 1);
            // In each three cases the first crops the height alone, the second the width alone and
            // the third both.
            const std::uint32_t canvasHeight =
                n % 3 == 1 ? scaledHeight : 1 + random() % (scaledHeight - 1);
            const AreaGeometry frame =
                FullRender(scaledWidth, scaledHeight, canvasWidth, canvasHeight);
            AreaGeometry region = frame;
            region.region = 1;
            // A cropped direction may take a region of up to the whole scaled size, even one
            // larger than the canvas; an uncropped one must hold the whole picture.
            region.regionWidth =
                canvasWidth < scaledWidth ? 1 + random() % scaledWidth : canvasWidth;
            region.regionHeight =
                canvasHeight < scaledHeight ? 1 + random() % scaledHeight : canvasHeight;
            // Start plus size stays within the scaled picture, as the callers' bounds demand.
            region.regionLeft =
                canvasWidth < scaledWidth ? random() % (scaledWidth - region.regionWidth + 1) : 0;
            region.regionTop = canvasHeight < scaledHeight
                                   ? random() % (scaledHeight - region.regionHeight + 1)
                                   : 0;

            const unsigned bpp = std::array{1u, 8u, 24u, 32u}[random() % 4];
            const BitmapHandle picture = MakeRandomPicture(width, height, bpp, random());
            auto palette = ScrambledPalette(random());
            const unsigned depth = CanvasDepth(bpp);
            const Rendering all =
                Render(scaler.production, picture.get(), whole, palette.data(), kFill);
            ASSERT_EQ(all.result, 1);
            for (const AreaGeometry& g : {frame, region}) {
                SCOPED_TRACE(testing::Message() << bpp << " bits, divisor " << divisor << ", "
                                                << width << "x" << height << ", " << g.Describe());
                const Rendering part =
                    Render(scaler.production, picture.get(), g, palette.data(), kFill);
                ASSERT_EQ(part.result, 1);
                ASSERT_TRUE(part.target.GuardsIntact());
                // Where the picture is wider or taller than the canvas, the target's pixel (i, j)
                // is scaled pixel (bottom + i, left + j); elsewhere both hold it centred alike.
                const bool horizontal = scaledWidth > canvasWidth,
                           vertical = scaledHeight > canvasHeight;
                const unsigned left = !horizontal ? 0
                                      : g.region  ? g.regionLeft
                                                  : FrameScrollOf(scaledWidth, canvasWidth);
                // Scaled height 40, top 5 and region height 10 start at row 25 from the bottom.
                const unsigned bottom = !vertical  ? 0
                                        : g.region ? scaledHeight - g.regionTop - g.regionHeight
                                                   : FrameBottomOf(scaledHeight, canvasHeight);
                const unsigned rows = vertical ? g.TargetHeight() : scaledHeight;
                const unsigned columns = horizontal ? g.TargetWidth() : scaledWidth;
                // The canvas is never larger than the scaled picture in this test, so an uncropped
                // direction fits exactly and both leads come out as 0.
                const unsigned rowLead = vertical ? 0 : (g.TargetHeight() - scaledHeight) / 2;
                const std::uint32_t stride = RowStride(g.TargetWidth(), depth);
                const std::uint32_t wholeStride = RowStride(scaledWidth, depth);
                const std::size_t columnLead =
                    horizontal ? 0 : ((stride - wholeStride) / 2) / (depth / 8);
                for (unsigned i = 0; i < rows; ++i) {
                    for (unsigned j = 0; j < columns; ++j) {
                        ASSERT_EQ(TargetPixel(part.target, g, depth, rowLead + i, columnLead + j),
                                  TargetPixel(all.target, whole, depth, bottom + i, left + j))
                            << "row " << i << ", column " << j;
                    }
                }
            }
        }
    }
}

TEST_P(AreaScalerTest, UndrawnDepthsKeepTheBackground) {
    const AreaScaler& scaler = GetParam();
    for (const unsigned bpp : {4u, 16u}) {
        const BitmapHandle picture = MakeRandomPicture(40, 30, bpp, kSeed);
        // 2 where the scaler's range allows it, otherwise the nearest end of the range, so the
        // enlarge scalers run at 1.
        const float divisor = std::clamp(2.0f, scaler.minDivisor, scaler.maxDivisor);
        const AreaGeometry g = FullRender(ScaledSize(40, divisor), ScaledSize(30, divisor), 25, 25);
        auto palette = GreyRamp();
        const Rendering r = Render(scaler.production, picture.get(), g, palette.data(), kFill);
        // An undrawn depth counts as success and not as a refusal; the untouched background alone
        // shows that nothing was drawn.
        EXPECT_EQ(r.result, 1);
        const std::vector<BYTE> bytes = r.target.Bytes();
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), kFill), static_cast<long>(bytes.size()));
    }
}

// A region that reaches beyond the scaled picture breaks the callers' bounds: refused, with
// nothing written.
TEST_P(AreaScalerTest, RefusesARegionBeyondTheScaledPicture) {
    const AreaScaler& scaler = GetParam();
    const BitmapHandle picture = MakeRandomPicture(40, 40, 8, kSeed);
    const float divisor = scaler.minDivisor;
    const std::uint32_t scaled = ScaledSize(40, divisor);
    AreaGeometry beyondRight = FullRender(scaled, scaled, scaled / 2, scaled / 2);
    beyondRight.region = 1;
    beyondRight.regionWidth = beyondRight.regionHeight = scaled / 2;
    // One past the last start that fits. At divisor 1/20 the scaled size is 800 and the region 400
    // wide, so it starts at 401 and ends at 801.
    beyondRight.regionLeft = scaled - scaled / 2 + 1;
    AreaGeometry beyondTop = beyondRight;
    beyondTop.regionLeft = 0;
    beyondTop.regionTop = scaled - scaled / 2 + 1;
    for (const AreaGeometry& g : {beyondRight, beyondTop}) {
        SCOPED_TRACE(g.Describe());
        auto palette = GreyRamp();
        // The oracle is left out because it checks no bounds: for the second geometry its first
        // row would be 800 - 401 - 400, which wraps.
        const Rendering r = Render(scaler.production, picture.get(), g, palette.data(), kFill);
        EXPECT_EQ(r.result, 0);
        const std::vector<BYTE> bytes = r.target.Bytes();
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), kFill), static_cast<long>(bytes.size()));
    }
}

// At 32 times, the last column and the top row of a window far right and high can lie one
// source pixel past the picture: they show its last column and row.
TEST_P(AreaScalerTest, KeepsPositionsOnThePictureAtHighMagnification) {
    const AreaScaler& scaler = GetParam();
    if (scaler.minDivisor > 1) {
        GTEST_SKIP() << "never asked to enlarge";
    }
    const BitmapHandle picture = MakeRandomPicture(10, 10, 24, kSeed);
    const TightPicture source(picture.get());
    // The step is 160 / 320 = 0.5 sixteenths. The window covers columns 287 to 318, and its rows
    // start at 320 - 1 - 32 = 287 as well. By the oracle's maps the last position is 318 * 0.5 +
    // 0.5, truncated to 159 and kept to 144, the start of source pixel 9.
    AreaGeometry g = FullRender(320, 320, 100, 100);
    g.region = 1;
    g.regionWidth = g.regionHeight = 32;
    g.regionLeft = 287;
    g.regionTop = 1;
    auto palette = GreyRamp();
    const Rendering r = Render(scaler.production, source.get(), g, palette.data(), kFill);
    ASSERT_EQ(r.result, 1);
    ASSERT_TRUE(r.target.GuardsIntact());
    // The corner pixel is copied without blending, so its exact source bytes are expected whether
    // or not the scaler interpolates; the oracle then checks the rest of the window.
    EXPECT_EQ(TargetPixel(r.target, g, 24, 31, 31), AreaCopiedPixel(source.get(), 9, 9));
    const Rendering expected = Render(scaler.oracle, source.get(), g, palette.data(), kFill);
    EXPECT_TRUE(SameTargets(r, expected, g, 24));
}
