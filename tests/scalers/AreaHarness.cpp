/*
 * Gives the area scalers and their oracles one function signature, so that a single test body
 * serves whichever scaler a table entry names. A test takes an entry, draws a geometry for a
 * divisor in the entry's range, builds a source and a palette, and hands them to Render, which
 * allocates the guarded target and returns it with the scaler's result. Random choices come from
 * the caller's generator, so a test that seeds its own can replay its cases.
 */
#include "tests/scalers/AreaHarness.h"

#include "pixels/PixelLayout.h"
#include "scalers/Scalers.h"
#include "tests/scalers/AreaOracle.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <sstream>

namespace {

// ScaleAreaEnlarge takes an interpolation flag between the palette and the region size, so its
// address does not fit AreaScalerFunction; this adapter passes 1 there and the rest unchanged.
int EnlargeInterpolated(int region, FIBITMAP* source, std::uint32_t scaledWidth,
                        std::uint32_t scaledHeight, std::uint32_t canvasWidth,
                        std::uint32_t canvasHeight, BYTE* targetBits, RGBQUAD* targetPalette,
                        std::uint32_t regionWidth, std::uint32_t regionHeight,
                        std::uint32_t regionLeft, std::uint32_t regionTop) {
    return ScaleAreaEnlarge(region, source, scaledWidth, scaledHeight, canvasWidth, canvasHeight,
                            targetBits, targetPalette, 1, regionWidth, regionHeight, regionLeft,
                            regionTop);
}

int EnlargeUninterpolated(int region, FIBITMAP* source, std::uint32_t scaledWidth,
                          std::uint32_t scaledHeight, std::uint32_t canvasWidth,
                          std::uint32_t canvasHeight, BYTE* targetBits, RGBQUAD* targetPalette,
                          std::uint32_t regionWidth, std::uint32_t regionHeight,
                          std::uint32_t regionLeft, std::uint32_t regionTop) {
    return ScaleAreaEnlarge(region, source, scaledWidth, scaledHeight, canvasWidth, canvasHeight,
                            targetBits, targetPalette, 0, regionWidth, regionHeight, regionLeft,
                            regionTop);
}

// Also the expected result for Linear, at shrinking divisors too: there it blends the four pixels
// at a position and not a whole footprint.
int OracleInterpolated(int region, FIBITMAP* source, std::uint32_t scaledWidth,
                       std::uint32_t scaledHeight, std::uint32_t canvasWidth,
                       std::uint32_t canvasHeight, BYTE* targetBits, RGBQUAD* targetPalette,
                       std::uint32_t regionWidth, std::uint32_t regionHeight,
                       std::uint32_t regionLeft, std::uint32_t regionTop) {
    return OracleAreaEnlarge(region, source, scaledWidth, scaledHeight, canvasWidth, canvasHeight,
                             targetBits, targetPalette, 1, regionWidth, regionHeight, regionLeft,
                             regionTop);
}

int OracleUninterpolated(int region, FIBITMAP* source, std::uint32_t scaledWidth,
                         std::uint32_t scaledHeight, std::uint32_t canvasWidth,
                         std::uint32_t canvasHeight, BYTE* targetBits, RGBQUAD* targetPalette,
                         std::uint32_t regionWidth, std::uint32_t regionHeight,
                         std::uint32_t regionLeft, std::uint32_t regionTop) {
    return OracleAreaEnlarge(region, source, scaledWidth, scaledHeight, canvasWidth, canvasHeight,
                             targetBits, targetPalette, 0, regionWidth, regionHeight, regionLeft,
                             regionTop);
}

// Just above 1: the shrink scaler is called only for divisors greater than 1.
const float kAboveOne = std::nextafter(1.0f, 2.0f);
// A divisor is source size over scaled size: 1/20 makes a picture 20 times larger, 20 makes it 20
// times smaller.
constexpr float kMostEnlarged = 1.0f / 20;
constexpr float kMostShrunk = 20.0f;

std::uint32_t Uniform(std::mt19937& random, std::uint32_t low, std::uint32_t high) {
    return std::uniform_int_distribution<std::uint32_t>(low, high)(random);
}

}  // namespace

// The header's extern declarations give these const objects external linkage. kAboveOne stands
// earlier in this file, so it is set before this entry copies it.
const AreaScaler kAreaShrink{"AreaShrink", ScaleAreaShrink, OracleAreaShrink, kAboveOne,
                             kMostShrunk};
const AreaScaler kAreaEnlarge{"AreaEnlarge", EnlargeInterpolated, OracleInterpolated, kMostEnlarged,
                              1.0f};
const AreaScaler kAreaEnlargeUninterpolated{"AreaEnlargeUninterpolated", EnlargeUninterpolated,
                                            OracleUninterpolated, kMostEnlarged, 1.0f};
const AreaScaler kAreaMap{"AreaMap", ScaleAreaMap, OracleAreaMap, kMostEnlarged, kMostShrunk};
const AreaScaler kLinear{"Linear", ScaleLinear, OracleInterpolated, kMostEnlarged, kMostShrunk};
const AreaScaler kNoFilter{"NoFilter", ScaleNoFilter, OracleUninterpolated, kMostEnlarged,
                           kMostShrunk};

std::string AreaGeometry::Describe() const {
    std::ostringstream out;
    out << (region ? "region" : "full") << " render, scaled " << scaledWidth << "x" << scaledHeight
        << ", canvas " << canvasWidth << "x" << canvasHeight;
    if (region) {
        out << ", region " << regionWidth << "x" << regionHeight << " at (" << regionLeft << ", "
            << regionTop << ")";
    }
    return out.str();
}

AreaGeometry FullRender(std::uint32_t scaledWidth, std::uint32_t scaledHeight,
                        std::uint32_t canvasWidth, std::uint32_t canvasHeight) {
    AreaGeometry geometry;
    geometry.scaledWidth = scaledWidth;
    geometry.scaledHeight = scaledHeight;
    geometry.canvasWidth = canvasWidth;
    geometry.canvasHeight = canvasHeight;
    return geometry;
}

// Halves round up: 23 at divisor 2 gives 11.5 + 0.5 = 12. A small picture can vanish: 1 at divisor
// 20 gives 0.55, truncated to 0.
std::uint32_t ScaledSize(unsigned size, float divisor) {
    return static_cast<std::uint32_t>(static_cast<double>(size) / divisor + 0.5);
}

AreaGeometry RandomGeometry(std::mt19937& random, unsigned width, unsigned height, float divisor,
                            bool region) {
    AreaGeometry g = FullRender(ScaledSize(width, divisor), ScaledSize(height, divisor),
                                Uniform(random, 1, 160), Uniform(random, 1, 160));
    if (!region) {
        return g;
    }
    g.region = 1;
    // One direction of the region: inside a larger scaled picture, or around a smaller one,
    // whose start the scaler must then ignore.
    auto lay = [&](std::uint32_t scaled, std::uint32_t canvas, std::uint32_t& size,
                   std::uint32_t& start) {
        // The size is held to the scaled picture, so scaled - size cannot wrap and the region ends
        // inside it. With scaled 200 and canvas 100 the size is 1 to 120, and 120 leaves starts 0
        // to 80.
        if (scaled > canvas) {
            size = Uniform(random, 1, std::min(scaled, canvas + 20));
            start = Uniform(random, 0, scaled - size);
        } else {
            // The lower limit of 1 keeps the target from being empty when the scaled size is 0.
            size = Uniform(random, std::max(scaled, 1u), scaled + 30);
            start = Uniform(random, 0, 1000);
        }
    };
    lay(g.scaledWidth, g.canvasWidth, g.regionWidth, g.regionLeft);
    lay(g.scaledHeight, g.canvasHeight, g.regionHeight, g.regionTop);
    return g;
}

// The order matters: the five kinds that the scalers draw come first, and a test picks among them
// with an index below 5.
const std::vector<SourceKind>& AllSourceKinds() {
    static const std::vector<SourceKind> kinds{{1, false},  {1, true},  {8, false}, {24, false},
                                               {32, false}, {4, false}, {16, false}};
    return kinds;
}

// FreeImage wraps m_bits without copying it (FALSE), so the buffer must keep its size and outlive
// the handle; declared first, it is destroyed last. Rows lose their padding to 4 bytes: 29 pixels
// at 24 bits take 87 bytes, not 88.
TightPicture::TightPicture(FIBITMAP* picture, bool minIsWhite) {
    const unsigned width = FreeImage_GetWidth(picture);
    const unsigned height = FreeImage_GetHeight(picture);
    const unsigned bpp = FreeImage_GetBPP(picture);
    const unsigned line = FreeImage_GetLine(picture);
    m_bits.resize(static_cast<std::size_t>(line) * height);
    for (unsigned r = 0; r < height; ++r) {
        std::memcpy(m_bits.data() + static_cast<std::size_t>(r) * line,
                    FreeImage_GetScanLine(picture, static_cast<int>(r)), line);
    }
    m_bitmap.reset(FreeImage_ConvertFromRawBitsEx(
        FALSE, m_bits.data(), FIT_BITMAP, static_cast<int>(width), static_cast<int>(height),
        static_cast<int>(line), bpp, FreeImage_GetRedMask(picture), FreeImage_GetGreenMask(picture),
        FreeImage_GetBlueMask(picture)));
    // Pictures of 16 or more bits have no palette. Reversing the entries leaves the pixel bits
    // alone and swaps their meaning: black and white become white and black, which FreeImage
    // reports as FIC_MINISWHITE.
    if (RGBQUAD* palette = FreeImage_GetPalette(m_bitmap.get())) {
        std::memcpy(palette, FreeImage_GetPalette(picture),
                    FreeImage_GetColorsUsed(picture) * sizeof(RGBQUAD));
        if (minIsWhite) {
            std::reverse(palette, palette + FreeImage_GetColorsUsed(picture));
        }
    }
}

// The two XOR masks are nonzero and unequal, so the channels cannot coincide: red 0x0F gives green
// 0x5A and blue 0xA5.
std::array<RGBQUAD, 256> ScrambledPalette(std::uint32_t seed) {
    std::mt19937 random(seed);
    std::array<RGBQUAD, 256> palette{};
    for (RGBQUAD& entry : palette) {
        entry.rgbRed = static_cast<BYTE>(random());
        entry.rgbGreen = static_cast<BYTE>(entry.rgbRed ^ 0x55);
        entry.rgbBlue = static_cast<BYTE>(entry.rgbRed ^ 0xAA);
    }
    return palette;
}

// The target has the region's size in a region render and the canvas's otherwise; bytes that the
// scaler leaves alone keep the fill value.
Rendering Render(AreaScalerFunction scaler, FIBITMAP* source, const AreaGeometry& g,
                 RGBQUAD* palette, BYTE fill) {
    const std::uint32_t depth = CanvasDepth(FreeImage_GetBPP(source));
    Rendering rendering{
        0,
        GuardedTarget(
            static_cast<std::size_t>(RowStride(g.TargetWidth(), depth)) * g.TargetHeight(), fill)};
    rendering.result = scaler(g.region, source, g.scaledWidth, g.scaledHeight, g.canvasWidth,
                              g.canvasHeight, rendering.target.data(), palette, g.regionWidth,
                              g.regionHeight, g.regionLeft, g.regionTop);
    return rendering;
}
