/*
 * Computes the expected targets one destination pixel at a time, with positions counted in
 * sixteenths of a source pixel. An entry point wraps the bitmap in Picture, lets LayOut place the
 * scaled picture and build the position maps, then walks the window, mixing source values and
 * storing them with Write. Rows run from the bottom up in source and target, as FreeImage stores
 * them. The functions return 1 whether or not anything was drawn.
 */
#include "tests/scalers/AreaOracle.h"

#include <algorithm>
#include <vector>

namespace {

// A view that owns nothing, so the FIBITMAP must outlive it. Taking the pitch from FreeImage lets
// tightly packed rows work as well as padded ones.
struct Picture {
    const BYTE* bits;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t bpp;
    std::uint32_t pitch;
    bool minIsWhite;

    explicit Picture(FIBITMAP* source)
        : bits(FreeImage_GetBits(source)),
          width(FreeImage_GetWidth(source)),
          height(FreeImage_GetHeight(source)),
          bpp(FreeImage_GetBPP(source)),
          pitch(FreeImage_GetPitch(source)),
          minIsWhite(FreeImage_GetColorType(source) == FIC_MINISWHITE) {}

    const BYTE* Pixel(std::uint32_t r, std::uint32_t c) const {
        return bits + static_cast<std::size_t>(r) * pitch + static_cast<std::size_t>(c) * bpp / 8;
    }
    // The leftmost pixel is the highest bit: column 10 is bit 5 of byte 1. Min-is-white bits are
    // inverted, so that lit means white both ways round.
    bool Lit(std::uint32_t r, std::uint32_t c) const {
        const BYTE byte = bits[static_cast<std::size_t>(r) * pitch + c / 8];
        const bool set = (byte >> (7 - c % 8)) & 1;
        return minIsWhite ? !set : set;
    }
    bool Drawn() const { return bpp == 1 || bpp == 8 || bpp == 24 || bpp == 32; }
    unsigned Channels() const { return bpp >= 24 ? 3 : 1; }
};

// Whole bytes first, then a multiple of 4: 5 pixels at 24 bits take 15 bytes, so 16.
std::uint32_t Stride(std::uint32_t width, std::uint32_t depth) {
    return ((width * depth + 7) / 8 + 3) & ~3u;
}

// Value of a source pixel. Shrink: a 1-bit pixel is 255 or 0. Enlarge: palette entry 255 or 0.
unsigned ShrinkValue(const Picture& p, const RGBQUAD* palette, std::uint32_t r, std::uint32_t c,
                     unsigned channel) {
    if (p.bpp >= 24) {
        return p.Pixel(r, c)[channel];
    }
    if (p.bpp == 8) {
        return palette[*p.Pixel(r, c)].rgbRed;
    }
    return p.Lit(r, c) ? 255 : 0;
}

unsigned EnlargeValue(const Picture& p, const RGBQUAD* palette, std::uint32_t r, std::uint32_t c,
                      unsigned channel) {
    // 1-bit pixels must be caught before the shared path, because here the palette decides their
    // value: under a scrambled palette, entry 255 need not hold 255.
    if (p.bpp == 1) {
        return palette[p.Lit(r, c) ? 255 : 0].rgbRed;
    }
    return ShrinkValue(p, palette, r, c, channel);
}

void Write(const Picture& p, BYTE* rowStart, std::uint32_t j, unsigned channel, unsigned value) {
    if (p.bpp == 24) {
        rowStart[3 * j + channel] = static_cast<BYTE>(value);
    } else if (p.bpp == 32) {
        rowStart[4 * j + channel] = static_cast<BYTE>(value);
        rowStart[4 * j + 3] = 0xFF;
    } else {
        rowStart[j] = static_cast<BYTE>(value);
    }
}

// Steps 1 to 4, which both area scalers share: placement, steps, maps and window.
struct Layout {
    // Stays false for an empty scaled picture or window; callers must then use neither the maps
    // nor the start.
    bool draw = false;
    BYTE* start = nullptr;
    std::uint32_t targetStride = 0;
    double horizontalStep = 0;
    double verticalStep = 0;
    std::vector<std::uint32_t> rowMap;
    std::vector<std::uint32_t> columnMap;
    std::uint32_t rows = 0;
    std::uint32_t columns = 0;
    // The scaled-picture row (from the bottom) and column of the window's first pixel: window
    // pixel (i, j) is the whole scaled picture's pixel (firstRow + i, firstColumn + j).
    std::uint32_t firstRow = 0;
    std::uint32_t firstColumn = 0;
};

Layout LayOut(const Picture& p, int region, std::uint32_t scaledWidth, std::uint32_t scaledHeight,
              std::uint32_t canvasWidth, std::uint32_t canvasHeight, BYTE* targetBits,
              std::uint32_t regionWidth, std::uint32_t regionHeight, std::uint32_t regionLeft,
              std::uint32_t regionTop) {
    Layout l;
    const std::uint32_t depth = p.bpp == 1 ? 8 : p.bpp;
    const std::uint32_t targetWidth = region ? regionWidth : canvasWidth;
    const std::uint32_t targetHeight = region ? regionHeight : canvasHeight;
    l.targetStride = Stride(targetWidth, depth);

    l.start = targetBits;
    if (scaledWidth < targetWidth) {
        // Half the difference of two strides need not be a whole pixel and is cut back to one. At
        // 24 bits, 5 pixels in a target of 10 give (32 - 16) / 2 = 8 bytes, cut to 6, which is 2
        // pixels.
        std::uint32_t offset = (l.targetStride - Stride(scaledWidth, depth)) / 2;
        if (p.bpp == 24) {
            offset -= offset % 3;
        }
        if (p.bpp == 32) {
            offset -= offset % 4;
        }
        l.start += offset;
    }
    if (scaledHeight < targetHeight) {
        l.start += static_cast<std::size_t>((targetHeight - scaledHeight) / 2) * l.targetStride;
    }

    // Must come before the steps, which divide by both sizes.
    if (scaledWidth == 0 || scaledHeight == 0) {
        return l;
    }
    // 100 pixels scaled to 40 give a step of 40 sixteenths, so column 1 starts in source pixel 2,
    // 8 sixteenths in.
    l.horizontalStep = p.width * 16.0 / scaledWidth;
    l.verticalStep = p.height * 16.0 / scaledHeight;
    l.rowMap.assign(scaledHeight, 0);
    l.columnMap.assign(scaledWidth, 0);
    // The maps cover the whole scaled picture, so a pixel's position does not depend on where the
    // window starts. The cap is the start of the last source pixel: 10 pixels scaled to 320 give
    // column 319 the position 160, kept to 144.
    for (std::uint32_t i = 0; i < scaledHeight; ++i) {
        const auto entry = static_cast<std::uint32_t>(i * l.verticalStep + 0.5);
        l.rowMap[i] = std::min(entry, (p.height - 1) * 16);
    }
    for (std::uint32_t j = 0; j < scaledWidth; ++j) {
        const auto entry = static_cast<std::uint32_t>(j * l.horizontalStep + 0.5);
        l.columnMap[j] = std::min(entry, (p.width - 1) * 16);
    }

    // The canvas decides whether a direction is cropped, even in a region render. An uncropped
    // direction is drawn whole, so the region must be large enough to hold it.
    l.rows = scaledHeight;
    l.columns = scaledWidth;
    if (scaledHeight > canvasHeight) {
        l.rows = region ? regionHeight : canvasHeight;
    }
    if (scaledWidth > canvasWidth) {
        l.columns = region ? regionWidth : canvasWidth;
    }
    if (l.rows == 0 || l.columns == 0) {
        return l;
    }
    // A frame shows the window at the view's scroll position: the middle of a scroll range
    // that ends at 32767 pixels, its top row counted from the top.
    const auto scrolled = [](std::uint32_t scaled, std::uint32_t canvas) {
        // 40000 pixels on a canvas of 100 scroll to (32767 - 100) / 2 = 16333. The comparison
        // keeps the unsigned subtraction from wrapping.
        const std::uint32_t range = std::min<std::uint32_t>(scaled, 32767);
        return range > canvas ? (range - canvas) / 2 : 0;
    };
    // Tops count downwards and stored rows upwards, hence the flip: scaled height 320, top 1 and
    // region height 32 start at row 287.
    if (scaledHeight > canvasHeight) {
        l.firstRow = region ? scaledHeight - regionTop - regionHeight
                            : scaledHeight - canvasHeight - scrolled(scaledHeight, canvasHeight);
    }
    if (scaledWidth > canvasWidth) {
        l.firstColumn = region ? regionLeft : scrolled(scaledWidth, canvasWidth);
    }
    l.draw = true;
    return l;
}

}  // namespace

int OracleAreaShrink(int region, FIBITMAP* source, std::uint32_t scaledWidth,
                     std::uint32_t scaledHeight, std::uint32_t canvasWidth,
                     std::uint32_t canvasHeight, BYTE* targetBits, RGBQUAD* targetPalette,
                     std::uint32_t regionWidth, std::uint32_t regionHeight,
                     std::uint32_t regionLeft, std::uint32_t regionTop) {
    const Picture p(source);
    const Layout l = LayOut(p, region, scaledWidth, scaledHeight, canvasWidth, canvasHeight,
                            targetBits, regionWidth, regionHeight, regionLeft, regionTop);
    if (!l.draw) {
        return 1;
    }
    // The footprint's size drops the step's fraction, while the maps keep it. With a scaled
    // picture no larger than the source both sizes are at least 16, so the footprint reaches into
    // the next pixel and the division below is not by zero.
    const auto sx = static_cast<std::uint32_t>(l.horizontalStep);
    const auto sy = static_cast<std::uint32_t>(l.verticalStep);
    for (std::uint32_t i = 0; i < l.rows; ++i) {
        BYTE* rowStart = l.start + static_cast<std::size_t>(i) * l.targetStride;
        const std::uint32_t y0 = l.rowMap[l.firstRow + i];
        const std::uint32_t y1 = y0 + sy;
        const std::uint32_t r0 = y0 >> 4;
        const std::uint32_t r1 = y1 >> 4;
        const std::uint64_t fy0 = y0 & 15;
        const std::uint64_t fy1 = y1 & 15;
        for (std::uint32_t j = 0; j < l.columns; ++j) {
            const std::uint32_t x0 = l.columnMap[l.firstColumn + j];
            const std::uint32_t x1 = x0 + sx;
            const std::uint32_t c0 = x0 >> 4;
            const std::uint32_t c1 = x1 >> 4;
            const std::uint64_t fx0 = x0 & 15;
            const std::uint64_t fx1 = x1 & 15;
            if (!p.Drawn()) {
                continue;
            }
            for (unsigned ch = 0; ch < p.Channels(); ++ch) {
                // A footprint that reaches the last source column or row is not averaged: the
                // pixel at its start is copied. Past this test c1 and r1 lie inside the picture.
                if (c1 >= p.width - 1 || r1 >= p.height - 1) {
                    Write(p, rowStart, j, ch, ShrinkValue(p, targetPalette, r0, c0, ch));
                    continue;
                }
                auto v = [&](std::uint32_t r, std::uint32_t c) -> std::uint64_t {
                    return ShrinkValue(p, targetPalette, r, c, ch);
                };
                // Corners first, then edges, then whole pixels. Weights along one direction add up
                // to the step: x0 = 40 with sx = 40 takes 8 of pixel 2, 16 each of pixels 3 and 4,
                // and 0 of pixel 5. Together they sum to sx * sy, which keeps a flat colour flat.
                // At 4800 by 4800 the sum can reach about 5.9 billion, past 32 bits.
                std::uint64_t s = v(r0, c0) * (16 - fx0) * (16 - fy0) +
                                  v(r0, c1) * fx1 * (16 - fy0) + v(r1, c0) * (16 - fx0) * fy1 +
                                  v(r1, c1) * fx1 * fy1;
                for (std::uint32_t c = c0 + 1; c < c1; ++c) {
                    s += v(r0, c) * 16 * (16 - fy0) + v(r1, c) * 16 * fy1;
                }
                for (std::uint32_t r = r0 + 1; r < r1; ++r) {
                    s += v(r, c0) * 16 * (16 - fx0) + v(r, c1) * 16 * fx1;
                    for (std::uint32_t c = c0 + 1; c < c1; ++c) {
                        s += v(r, c) * 256;
                    }
                }
                // 128 is half the divisor only at steps of 16 by 16; at 40 by 40 it adds just 128
                // / 1600 = 0.08 before truncation.
                Write(p, rowStart, j, ch,
                      static_cast<unsigned>((s + 128) / (std::uint64_t{sx} * sy)));
            }
        }
    }
    return 1;
}

int OracleAreaEnlarge(int region, FIBITMAP* source, std::uint32_t scaledWidth,
                      std::uint32_t scaledHeight, std::uint32_t canvasWidth,
                      std::uint32_t canvasHeight, BYTE* targetBits, RGBQUAD* targetPalette,
                      int interpolate, std::uint32_t regionWidth, std::uint32_t regionHeight,
                      std::uint32_t regionLeft, std::uint32_t regionTop) {
    const Picture p(source);
    const Layout l = LayOut(p, region, scaledWidth, scaledHeight, canvasWidth, canvasHeight,
                            targetBits, regionWidth, regionHeight, regionLeft, regionTop);
    if (!l.draw) {
        return 1;
    }
    for (std::uint32_t i = 0; i < l.rows; ++i) {
        BYTE* rowStart = l.start + static_cast<std::size_t>(i) * l.targetStride;
        const std::uint32_t y = l.rowMap[l.firstRow + i];
        const std::uint32_t r0 = std::min(y >> 4, p.height - 1);
        const unsigned fy = y & 15;
        for (std::uint32_t j = 0; j < l.columns; ++j) {
            const std::uint32_t x = l.columnMap[l.firstColumn + j];
            const std::uint32_t c0 = std::min(x >> 4, p.width - 1);
            const unsigned fx = x & 15;
            if (!p.Drawn()) {
                continue;
            }
            for (unsigned ch = 0; ch < p.Channels(); ++ch) {
                // Copies in the last column or row, where a neighbour to blend would lie outside
                // the picture, and everywhere when interpolation is off.
                if (c0 >= p.width - 1 || r0 >= p.height - 1 || !interpolate) {
                    Write(p, rowStart, j, ch, EnlargeValue(p, targetPalette, r0, c0, ch));
                    continue;
                }
                // The weights sum to 256, so the shift by 8 normalises them and 128 rounds to
                // nearest. With fx = 8, fy = 0 and values 100 and 200 the sum is 38400, which
                // gives 150.
                const unsigned s =
                    EnlargeValue(p, targetPalette, r0, c0, ch) * (16 - fx) * (16 - fy) +
                    EnlargeValue(p, targetPalette, r0, c0 + 1, ch) * fx * (16 - fy) +
                    EnlargeValue(p, targetPalette, r0 + 1, c0, ch) * (16 - fx) * fy +
                    EnlargeValue(p, targetPalette, r0 + 1, c0 + 1, ch) * fx * fy;
                Write(p, rowStart, j, ch, (s + 128) >> 8);
            }
        }
    }
    return 1;
}

int OracleAreaMap(int region, FIBITMAP* source, std::uint32_t scaledWidth,
                  std::uint32_t scaledHeight, std::uint32_t canvasWidth, std::uint32_t canvasHeight,
                  BYTE* targetBits, RGBQUAD* targetPalette, std::uint32_t regionWidth,
                  std::uint32_t regionHeight, std::uint32_t regionLeft, std::uint32_t regionTop) {
    const Picture p(source);
    // Both directions must fit; if one grows, the overlap method below handles both.
    if (scaledWidth <= p.width && scaledHeight <= p.height) {
        return OracleAreaShrink(region, source, scaledWidth, scaledHeight, canvasWidth,
                                canvasHeight, targetBits, targetPalette, regionWidth, regionHeight,
                                regionLeft, regionTop);
    }
    const Layout l = LayOut(p, region, scaledWidth, scaledHeight, canvasWidth, canvasHeight,
                            targetBits, regionWidth, regionHeight, regionLeft, regionTop);
    if (!l.draw || !p.Drawn()) {
        return 1;
    }
    // Beyond 16 times magnification the step truncates to 0, which would make the area zero. As
    // positions stop at the start of the last pixel and steps at 16, the footprint cannot leave
    // the picture.
    const auto sx = std::clamp(static_cast<std::uint32_t>(l.horizontalStep), 1u, 16u);
    const auto sy = std::clamp(static_cast<std::uint32_t>(l.verticalStep), 1u, 16u);
    const std::uint64_t area = std::uint64_t{sx} * sy;
    // The part of [start, start + size) that lies in source pixel k.
    auto overlap = [](std::uint32_t start, std::uint32_t size, std::uint32_t k) -> std::uint64_t {
        // Start 12 and size 8 give 4 sixteenths in pixel 0 and 4 in pixel 1; a pixel that the
        // footprint misses gives 0 instead of wrapping.
        const std::uint32_t low = std::max(start, 16 * k);
        const std::uint32_t high = std::min(start + size, 16 * k + 16);
        return high > low ? high - low : 0;
    };
    for (std::uint32_t i = 0; i < l.rows; ++i) {
        BYTE* rowStart = l.start + static_cast<std::size_t>(i) * l.targetStride;
        const std::uint32_t y = l.rowMap[l.firstRow + i];
        for (std::uint32_t j = 0; j < l.columns; ++j) {
            const std::uint32_t x = l.columnMap[l.firstColumn + j];
            for (unsigned ch = 0; ch < p.Channels(); ++ch) {
                std::uint64_t s = 0;
                for (std::uint32_t r = y / 16; r <= (y + sy - 1) / 16; ++r) {
                    for (std::uint32_t c = x / 16; c <= (x + sx - 1) / 16; ++c) {
                        s += overlap(y, sy, r) * overlap(x, sx, c) *
                             EnlargeValue(p, targetPalette, r, c, ch);
                    }
                }
                // Adding half the area rounds to nearest at every footprint size, unlike the fixed
                // 128 of the shrink.
                Write(p, rowStart, j, ch, static_cast<unsigned>((s + area / 2) / area));
            }
        }
    }
    return 1;
}
