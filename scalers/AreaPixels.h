// How the region-capable scalers read source values and store results, one class per kind of
// source, so that each scaler writes its per-pixel rule once for every depth it draws:
//   1 bit   one grey level a pixel, stored as a palette index of the 8-bit target
//   8 bits  the red component of the target palette entry that the source byte names
//   24, 32  blue, green and red separately; a 32-bit target pixel's fourth byte is set opaque
// 4-bit and 16-bit sources are not drawn: the target keeps its background.
#pragma once

#include "scalers/AreaGrid.h"

#include <FreeImage.h>

#include <array>
#include <cstdint>
#include <new>

// What a lit and an unlit bit of a 1-bit source are worth.
enum class BitLevels {
    kFull,     // 255 and 0
    kPalette,  // the red components of target palette entries 255 and 0
};

class BitPixels {
  public:
    static constexpr unsigned kChannels = 1;
    static constexpr unsigned kTargetBytes = 1;
    static constexpr bool kValuesAreBytes = false;

    BitPixels(BYTE lit, BYTE unlit, bool minIsWhite)
        : m_levels{minIsWhite ? lit : unlit, minIsWhite ? unlit : lit} {}

    unsigned Value(const BYTE* row, std::uint32_t column, unsigned) const {
        return m_levels[(row[column >> 3] >> (7 - (column & 7))) & 1];
    }

  private:
    std::array<BYTE, 2> m_levels;  // by the bit's value
};

class IndexPixels {
  public:
    static constexpr unsigned kChannels = 1;
    static constexpr unsigned kTargetBytes = 1;
    static constexpr bool kValuesAreBytes = false;

    explicit IndexPixels(const RGBQUAD* palette) {
        for (unsigned i = 0; i < m_levels.size(); ++i) {
            m_levels[i] = palette[i].rgbRed;
        }
    }

    unsigned Value(const BYTE* row, std::uint32_t column, unsigned) const {
        return m_levels[row[column]];
    }

  private:
    std::array<BYTE, 256> m_levels;
};

template <unsigned PixelBytes>
class ColourPixels {
  public:
    static constexpr unsigned kChannels = 3;
    static constexpr unsigned kTargetBytes = PixelBytes;
    // A 24-bit row's bytes are its values in order, so a run of pixels is a run of bytes.
    static constexpr bool kValuesAreBytes = PixelBytes == kChannels;

    unsigned Value(const BYTE* row, std::uint32_t column, unsigned channel) const {
        return row[column * PixelBytes + channel];
    }
};

// The display ignores a 32-bit pixel's fourth byte; opaque keeps the target a valid xRGB image
// for whatever reads it as one.
constexpr BYTE kOpaque = 0xFF;

// Called once a pixel's channels are stored.
template <class Pixels>
void FinishPixel(BYTE* pixel) {
    if constexpr (Pixels::kTargetBytes > Pixels::kChannels) {
        pixel[Pixels::kChannels] = kOpaque;
    }
}

// Lays the grid of `request` and runs `rule(grid, pixels)` with the pixel class of the
// source's depth. Returns 1 when done (also when there is nothing to draw) and 0 when the maps
// cannot be allocated or the request would leave the target or the scaled picture.
template <class Rule>
int RenderArea(const AreaRequest& request, BitLevels bitLevels, Rule&& rule) {
    try {
        const unsigned depth = FreeImage_GetBPP(request.source);
        if (depth != 1 && depth != 8 && depth != 24 && depth != 32) {
            return 1;
        }
        AreaGrid grid;
        switch (grid.Lay(request)) {
            case AreaGrid::Layout::kRefused:
                return 0;
            case AreaGrid::Layout::kEmpty:
                return 1;
            case AreaGrid::Layout::kReady:
                break;
        }
        switch (depth) {
            case 1: {
                const bool fromPalette = bitLevels == BitLevels::kPalette;
                const BYTE lit = fromPalette ? request.targetPalette[255].rgbRed : 255;
                const BYTE unlit = fromPalette ? request.targetPalette[0].rgbRed : 0;
                rule(grid, BitPixels(lit, unlit,
                                     FreeImage_GetColorType(request.source) == FIC_MINISWHITE));
                break;
            }
            case 8:
                rule(grid, IndexPixels(request.targetPalette));
                break;
            case 24:
                rule(grid, ColourPixels<3>());
                break;
            default:
                rule(grid, ColourPixels<4>());
                break;
        }
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}
