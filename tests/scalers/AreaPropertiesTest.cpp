// Properties that every region-capable scaler keeps; each scaler's test file instantiates them.
#include "scalers/PixelLayout.h"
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

constexpr std::uint32_t kSeed = 20261222;
constexpr BYTE kFill = 0x3C;

unsigned RandomSize(std::mt19937& random) {
    const unsigned most = random() % 2 ? 12 : 300;
    return std::uniform_int_distribution<unsigned>(1, most)(random);
}

float RandomDivisor(std::mt19937& random, const AreaScaler& scaler) {
    std::uniform_real_distribution<double> exponent(std::log(scaler.minDivisor),
                                                    std::log(scaler.maxDivisor));
    const auto divisor = static_cast<float>(std::exp(exponent(random)));
    return std::clamp(divisor, scaler.minDivisor, scaler.maxDivisor);
}

// Index of the first byte in which two targets differ, or -1.
long FirstDifference(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
    const auto mismatch = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return mismatch.first == a.end() && mismatch.second == b.end() ? -1
                                                                   : mismatch.first - a.begin();
}

// The divisors of a list that the scaler's callers use.
std::vector<float> DivisorsOf(const AreaScaler& scaler, std::vector<float> divisors) {
    std::erase_if(divisors,
                  [&](float d) { return d < scaler.minDivisor || d > scaler.maxDivisor; });
    return divisors;
}

// What a source pixel becomes when copied into the target, with a grey-ramp target palette.
std::vector<BYTE> CopiedPixel(FIBITMAP* source, unsigned r, unsigned c) {
    const unsigned bpp = FreeImage_GetBPP(source);
    const BYTE* row = FreeImage_GetScanLine(source, static_cast<int>(r));
    if (bpp == 1) {
        const bool set = (row[c / 8] >> (7 - c % 8)) & 1;
        const bool lit = FreeImage_GetColorType(source) == FIC_MINISWHITE ? !set : set;
        return {static_cast<BYTE>(lit ? 255 : 0)};
    }
    if (bpp == 8) {
        return {row[c]};
    }
    const BYTE* pixel = row + c * bpp / 8;
    std::vector<BYTE> bytes(pixel, pixel + 3);
    if (bpp == 32) {
        bytes.push_back(0xFF);
    }
    return bytes;
}

std::vector<BYTE> TargetPixel(const GuardedTarget& target, const AreaGeometry& g, unsigned depth,
                              unsigned i, unsigned j) {
    const std::size_t bytes = depth / 8;
    const BYTE* pixel = target.data() + i * RowStride(g.TargetWidth(), depth) + j * bytes;
    return {pixel, pixel + bytes};
}

}  // namespace

TEST_P(AreaScalerTest, MatchesTheOracleOnRandomGeometry) {
    const AreaScaler& scaler = GetParam();
    std::mt19937 random(kSeed);
    for (int n = 0; n < kRandomCases; ++n) {
        const SourceKind kind = AllSourceKinds()[random() % AllSourceKinds().size()];
        const unsigned width = RandomSize(random);
        const unsigned height = RandomSize(random);
        const float divisor = RandomDivisor(random, scaler);
        const AreaGeometry g = RandomGeometry(random, width, height, divisor, random() % 2);
        const PictureHandle picture = MakeRandomPicture(width, height, kind.bpp, random());
        const TightPicture source(picture.get(), kind.minIsWhite);
        auto palette = ScrambledPalette(random());
        SCOPED_TRACE(testing::Message()
                     << "case " << n << ": " << width << "x" << height << " at " << kind.bpp
                     << " bits" << (kind.minIsWhite ? " (min is white)" : "") << ", divisor "
                     << divisor << ", " << g.Describe());

        const Rendering expected = Render(scaler.oracle, source.get(), g, palette.data(), kFill);
        const Rendering actual = Render(scaler.production, source.get(), g, palette.data(), kFill);
        ASSERT_TRUE(expected.target.GuardsIntact()) << "the oracle wrote outside the target";
        ASSERT_TRUE(actual.target.GuardsIntact()) << "a write outside the target";
        ASSERT_EQ(actual.result, expected.result);
        ASSERT_EQ(FirstDifference(actual.target.Bytes(), expected.target.Bytes()), -1);
    }
}

TEST_P(AreaScalerTest, FlatPictureStaysFlat) {
    const AreaScaler& scaler = GetParam();
    const auto ramp = GreyRamp();
    constexpr BYTE kFlat = 0x5A;
    for (const unsigned bpp : {1u, 8u, 24u, 32u}) {
        for (const float divisor : DivisorsOf(
                 scaler, {1.0f / 20, 1.0f / 7.3f, 0.5f, 0.77f, 1.0f, 1.01f, 1.7f, 3.2f, 20.0f})) {
            const PictureHandle picture = MakeFlatPicture(37, 23, bpp, kFlat);
            const AreaGeometry g =
                FullRender(ScaledSize(37, divisor), ScaledSize(23, divisor), 40, 30);
            SCOPED_TRACE(testing::Message() << bpp << " bits, divisor " << divisor);
            auto palette = ramp;
            const Rendering r = Render(scaler.production, picture.get(), g, palette.data(), 0xA0);
            ASSERT_EQ(r.result, 1);
            ASSERT_TRUE(r.target.GuardsIntact());
            const BYTE value = bpp == 1 ? 255 : kFlat;
            const unsigned channels = bpp >= 24 ? 3 : 1;
            const std::vector<BYTE> bytes = r.target.Bytes();
            const auto drawn = std::count(bytes.begin(), bytes.end(), value);
            EXPECT_EQ(drawn, std::min(g.scaledWidth, g.canvasWidth) *
                                 std::min(g.scaledHeight, g.canvasHeight) * channels);
            EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [&](BYTE b) {
                return b == value || b == 0xA0 || (bpp == 32 && b == 0xFF);
            }));
        }
    }
}

// At the source's own size every position is a whole source pixel: the target holds an exact
// copy of the window, in full renders and region renders alike.
TEST_P(AreaScalerTest, ScaledToTheSourceSizeCopiesExactly) {
    const AreaScaler& scaler = GetParam();
    std::mt19937 random(kSeed);
    const auto ramp = GreyRamp();
    for (const SourceKind kind : AllSourceKinds()) {
        if (kind.bpp == 4 || kind.bpp == 16) {
            continue;
        }
        const unsigned width = 29, height = 17;
        const PictureHandle picture = MakeRandomPicture(width, height, kind.bpp, random());
        const TightPicture source(picture.get(), kind.minIsWhite);
        const unsigned depth = CanvasDepth(kind.bpp);
        for (int n = 0; n < 20; ++n) {
            AreaGeometry g = FullRender(width, height, 1 + random() % width, 1 + random() % height);
            unsigned left = (width - g.canvasWidth) / 2, bottom = (height - g.canvasHeight) / 2;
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
                g.regionLeft = random() % (width - g.regionWidth + 1);
                g.regionTop = random() % (height - g.regionHeight + 1);
                left = g.regionLeft;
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
                              CopiedPixel(source.get(), bottom + i, left + j))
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
        const SourceKind kind = AllSourceKinds()[random() % 5];
        const unsigned width = RandomSize(random), height = RandomSize(random);
        const AreaGeometry full =
            RandomGeometry(random, width, height, RandomDivisor(random, scaler), false);
        AreaGeometry region = full;
        region.region = 1;
        region.regionWidth = full.canvasWidth;
        region.regionHeight = full.canvasHeight;
        if (full.scaledWidth > full.canvasWidth) {
            region.regionLeft = (full.scaledWidth - full.canvasWidth) / 2;
        }
        if (full.scaledHeight > full.canvasHeight) {
            const std::uint32_t below = (full.scaledHeight - full.canvasHeight) / 2;
            region.regionTop = full.scaledHeight - below - full.canvasHeight;
        }
        const PictureHandle picture = MakeRandomPicture(width, height, kind.bpp, random());
        auto palette = ScrambledPalette(random());
        SCOPED_TRACE(testing::Message() << kind.bpp << " bits, " << region.Describe());
        const Rendering a = Render(scaler.production, picture.get(), full, palette.data(), kFill);
        const Rendering b = Render(scaler.production, picture.get(), region, palette.data(), kFill);
        ASSERT_EQ(FirstDifference(a.target.Bytes(), b.target.Bytes()), -1);
    }
}

// Where every window starts on a whole source pixel (whole-numbered steps, and windows whose
// base row has no fraction to drop), a region anywhere inside the full render's window is
// the same crop of it.
TEST_P(AreaScalerTest, RegionInsideTheWindowIsItsCrop) {
    const AreaScaler& scaler = GetParam();
    std::mt19937 random(kSeed + 2);
    for (const float divisor : DivisorsOf(scaler, {0.125f, 0.25f, 0.5f, 1.0f, 2.0f, 3.0f, 4.0f})) {
        // Steps of a whole number of sixteenths; a window is aligned when its first row's
        // position is a multiple of 16.
        const auto ratio = static_cast<unsigned>(divisor >= 1 ? divisor : 1 / divisor);
        const unsigned rowsPerSourceRow = divisor >= 1 ? 1 : ratio;
        for (int n = 0; n < 12; ++n) {
            // Small canvases keep every window clear of the map's last entries, which the
            // limit to the picture's last pixel holds back.
            const unsigned scaledWidth = 60 + random() % 40, scaledHeight = 60 + random() % 40;
            const unsigned width = divisor >= 1 ? scaledWidth * ratio : scaledWidth / ratio + 1;
            const unsigned height = divisor >= 1 ? scaledHeight * ratio : scaledHeight / ratio + 1;
            AreaGeometry full = FullRender(ScaledSize(width, divisor), ScaledSize(height, divisor),
                                           10 + random() % 15, 10 + random() % 15);
            const unsigned fullLeft = (full.scaledWidth - full.canvasWidth) / 2;
            while ((full.scaledHeight - full.canvasHeight) / 2 % rowsPerSourceRow != 0) {
                ++full.canvasHeight;
            }
            const unsigned bottom = (full.scaledHeight - full.canvasHeight) / 2;
            AreaGeometry region = full;
            region.region = 1;
            region.regionWidth = 1 + random() % full.canvasWidth;
            region.regionLeft = fullLeft + random() % (full.canvasWidth - region.regionWidth + 1);
            region.regionHeight = 1 + random() % full.canvasHeight;
            unsigned regionBottom =
                bottom + random() % (full.canvasHeight - region.regionHeight + 1);
            regionBottom -= (regionBottom - bottom) % rowsPerSourceRow;
            region.regionTop = full.scaledHeight - regionBottom - region.regionHeight;

            const unsigned bpp = std::array{1u, 8u, 24u, 32u}[random() % 4];
            const PictureHandle picture = MakeRandomPicture(width, height, bpp, random());
            auto palette = ScrambledPalette(random());
            SCOPED_TRACE(testing::Message() << bpp << " bits, divisor " << divisor << ", "
                                            << full.Describe() << "; " << region.Describe());
            const Rendering whole =
                Render(scaler.production, picture.get(), full, palette.data(), kFill);
            const Rendering part =
                Render(scaler.production, picture.get(), region, palette.data(), kFill);
            ASSERT_TRUE(part.target.GuardsIntact());
            const unsigned depth = CanvasDepth(bpp);
            for (unsigned i = 0; i < region.regionHeight; ++i) {
                for (unsigned j = 0; j < region.regionWidth; ++j) {
                    ASSERT_EQ(TargetPixel(part.target, region, depth, i, j),
                              TargetPixel(whole.target, full, depth, regionBottom - bottom + i,
                                          region.regionLeft - fullLeft + j))
                        << "row " << i << ", column " << j;
                }
            }
        }
    }
}

TEST_P(AreaScalerTest, UndrawnDepthsKeepTheBackground) {
    const AreaScaler& scaler = GetParam();
    for (const unsigned bpp : {4u, 16u}) {
        const PictureHandle picture = MakeRandomPicture(40, 30, bpp, kSeed);
        const float divisor = std::clamp(2.0f, scaler.minDivisor, scaler.maxDivisor);
        const AreaGeometry g = FullRender(ScaledSize(40, divisor), ScaledSize(30, divisor), 25, 25);
        auto palette = GreyRamp();
        const Rendering r = Render(scaler.production, picture.get(), g, palette.data(), kFill);
        EXPECT_EQ(r.result, 1);
        const std::vector<BYTE> bytes = r.target.Bytes();
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), kFill), static_cast<long>(bytes.size()));
    }
}

// A region that reaches beyond the scaled picture breaks the callers' bounds: refused, with
// nothing written.
TEST_P(AreaScalerTest, RefusesARegionBeyondTheScaledPicture) {
    const AreaScaler& scaler = GetParam();
    const PictureHandle picture = MakeRandomPicture(40, 40, 8, kSeed);
    const float divisor = scaler.minDivisor;
    const std::uint32_t scaled = ScaledSize(40, divisor);
    AreaGeometry beyondRight = FullRender(scaled, scaled, scaled / 2, scaled / 2);
    beyondRight.region = 1;
    beyondRight.regionWidth = beyondRight.regionHeight = scaled / 2;
    beyondRight.regionLeft = scaled - scaled / 2 + 1;
    AreaGeometry beyondTop = beyondRight;
    beyondTop.regionLeft = 0;
    beyondTop.regionTop = scaled - scaled / 2 + 1;
    for (const AreaGeometry& g : {beyondRight, beyondTop}) {
        SCOPED_TRACE(g.Describe());
        auto palette = GreyRamp();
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
    const PictureHandle picture = MakeRandomPicture(10, 10, 24, kSeed);
    const TightPicture source(picture.get());
    AreaGeometry g = FullRender(320, 320, 100, 100);
    g.region = 1;
    g.regionWidth = g.regionHeight = 32;
    g.regionLeft = 287;
    g.regionTop = 1;
    auto palette = GreyRamp();
    const Rendering r = Render(scaler.production, source.get(), g, palette.data(), kFill);
    ASSERT_EQ(r.result, 1);
    ASSERT_TRUE(r.target.GuardsIntact());
    EXPECT_EQ(TargetPixel(r.target, g, 24, 31, 31), CopiedPixel(source.get(), 9, 9));
    const Rendering expected = Render(scaler.oracle, source.get(), g, palette.data(), kFill);
    EXPECT_EQ(FirstDifference(r.target.Bytes(), expected.target.Bytes()), -1);
}
