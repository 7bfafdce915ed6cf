// The area family's scalers as their tests see them: one signature, a table of the scalers
// with their oracles and the zooms their callers use them at, geometry, pictures and targets.
#pragma once

#include "support/TestPictures.h"

#include <FreeImage.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using AreaScalerFunction = int (*)(int region, FIBITMAP* source, std::uint32_t scaledWidth,
                                   std::uint32_t scaledHeight, std::uint32_t canvasWidth,
                                   std::uint32_t canvasHeight, BYTE* targetBits,
                                   RGBQUAD* targetPalette, std::uint32_t regionWidth,
                                   std::uint32_t regionHeight, std::uint32_t regionLeft,
                                   std::uint32_t regionTop);

struct AreaScaler {
    const char* name;
    AreaScalerFunction production;
    AreaScalerFunction oracle;
    float minDivisor;  // the zoom divisors at which callers use it
    float maxDivisor;
};

inline std::ostream& operator<<(std::ostream& out, const AreaScaler& scaler) {
    return out << scaler.name;
}

// Shrink is used above divisor 1 and enlarge at 1 and below; the modes' scalers at every zoom.
extern const AreaScaler kAreaShrink;
extern const AreaScaler kAreaEnlarge;
extern const AreaScaler kAreaEnlargeUninterpolated;
extern const AreaScaler kAreaMap;
extern const AreaScaler kLinear;
extern const AreaScaler kNoFilter;

// Every scaler test runs these properties; each scaler's file instantiates them for it.
class AreaScalerTest : public testing::TestWithParam<AreaScaler> {};

struct AreaGeometry {
    int region = 0;
    std::uint32_t scaledWidth = 0;
    std::uint32_t scaledHeight = 0;
    std::uint32_t canvasWidth = 0;
    std::uint32_t canvasHeight = 0;
    std::uint32_t regionWidth = 0;
    std::uint32_t regionHeight = 0;
    std::uint32_t regionLeft = 0;
    std::uint32_t regionTop = 0;

    std::uint32_t TargetWidth() const { return region ? regionWidth : canvasWidth; }
    std::uint32_t TargetHeight() const { return region ? regionHeight : canvasHeight; }
    std::string Describe() const;
};

// A full render of the scaled size into a canvas.
AreaGeometry FullRender(std::uint32_t scaledWidth, std::uint32_t scaledHeight,
                        std::uint32_t canvasWidth, std::uint32_t canvasHeight);

// The frame render's scaled size: size / divisor + 0.5, truncated.
std::uint32_t ScaledSize(unsigned size, float divisor);

// A full or region render of a picture of the given size at the divisor, within the bounds
// that callers keep: canvas sizes 1 to a few hundred, regions inside the scaled picture where
// it is larger than the canvas and at least as large as it elsewhere.
AreaGeometry RandomGeometry(std::mt19937& random, unsigned width, unsigned height, float divisor,
                            bool region);

// Source depths of the randomised runs; 1 bit both ways round.
struct SourceKind {
    unsigned bpp;
    bool minIsWhite;
};
const std::vector<SourceKind>& AllSourceKinds();

// A copy of a picture whose rows lie back to back in a buffer of exactly their size, so that a
// read beyond the picture's last byte leaves the buffer and the address sanitizer sees it.
class TightPicture {
  public:
    TightPicture(FIBITMAP* picture, bool minIsWhite = false);
    FIBITMAP* get() const { return m_bitmap.get(); }

  private:
    std::vector<BYTE> m_bits;
    BitmapHandle m_bitmap;
};

// A palette whose red, green and blue all differ, so a scaler reading the wrong one is seen.
std::array<RGBQUAD, 256> ScrambledPalette(std::uint32_t seed);

struct Rendering {
    int result;
    GuardedTarget target;
};

// Runs a scaler into a guarded target sized by the stride rule for the source's depth.
Rendering Render(AreaScalerFunction scaler, FIBITMAP* source, const AreaGeometry& geometry,
                 RGBQUAD* palette, BYTE fill);
