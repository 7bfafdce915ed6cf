/*
 * Builds FreeImage bitmaps with known content and buffers that reveal writes outside their bounds.
 * The picture makers share one allocation step, which sets the 16-bit masks or the grey palette,
 * and then fill the pixel memory by row or as one block. The guarded buffer writes its pattern
 * once when it is made and compares against the same formula later.
 */
#include "support/TestPictures.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace {

// Neighbouring guard bytes differ, so a run of one value cannot pass for the pattern: i = 0 gives
// 0xA5, i = 1 gives 0x80, i = 2 gives 0xEF.
BYTE GuardByte(std::size_t i) {
    return static_cast<BYTE>(0xA5 ^ (i * 37));
}

void GiveGreyPalette(FIBITMAP* bitmap, unsigned bpp) {
    RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    if (!palette) {
        return;
    }
    const unsigned entries = 1u << bpp;
    for (unsigned i = 0; i < entries; ++i) {
        // Spreads the entries evenly from 0 to 255. At 4 bits entry 5 becomes 5 * 255 / 15 = 85;
        // at 8 bits entry i is simply i.
        const BYTE grey = static_cast<BYTE>(i * 255 / (entries - 1));
        palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = grey;
        palette[i].rgbReserved = 0;
    }
}

BitmapHandle Allocate(unsigned width, unsigned height, unsigned bpp) {
    unsigned red = 0, green = 0, blue = 0;
    if (bpp == 16) {
        red = FI16_565_RED_MASK;
        green = FI16_565_GREEN_MASK;
        blue = FI16_565_BLUE_MASK;
    }
    BitmapHandle picture(FreeImage_AllocateT(FIT_BITMAP, static_cast<int>(width),
                                             static_cast<int>(height), static_cast<int>(bpp), red,
                                             green, blue));
    if (picture && bpp <= 8) {
        GiveGreyPalette(picture.get(), bpp);
    }
    return picture;
}

}  // namespace

std::array<RGBQUAD, 256> GreyRamp(bool inverted) {
    std::array<RGBQUAD, 256> ramp{};
    for (int i = 0; i < 256; ++i) {
        const BYTE grey = static_cast<BYTE>(inverted ? 255 - i : i);
        ramp[i].rgbRed = ramp[i].rgbGreen = ramp[i].rgbBlue = grey;
    }
    return ramp;
}

BitmapHandle MakePicture(unsigned width, unsigned height, unsigned bpp,
                         const std::vector<std::vector<BYTE>>& rowsBottomUp) {
    BitmapHandle picture = Allocate(width, height, bpp);
    const unsigned line = FreeImage_GetLine(picture.get());
    // Extra rows are ignored, and so are the bytes of a row beyond the line length.
    for (unsigned r = 0; r < height && r < rowsBottomUp.size(); ++r) {
        BYTE* row = FreeImage_GetScanLine(picture.get(), static_cast<int>(r));
        std::memcpy(row, rowsBottomUp[r].data(),
                    std::min<std::size_t>(line, rowsBottomUp[r].size()));
    }
    return picture;
}

BitmapHandle MakeGreyPicture(const std::vector<std::vector<BYTE>>& rowsTopDown) {
    std::vector<std::vector<BYTE>> rows(rowsTopDown.rbegin(), rowsTopDown.rend());
    // The first row given last sets nothing special: after the reversal rows[0] is the bottom row,
    // and its length becomes the width of the whole picture.
    const unsigned width = rows.empty() ? 0 : static_cast<unsigned>(rows[0].size());
    return MakePicture(width, static_cast<unsigned>(rows.size()), 8, rows);
}

BitmapHandle MakeRandomPicture(unsigned width, unsigned height, unsigned bpp, std::uint32_t seed) {
    BitmapHandle picture = Allocate(width, height, bpp);
    std::mt19937 random(seed);
    BYTE* bits = FreeImage_GetBits(picture.get());
    // The pitch counts the padding that aligns a line to 4 bytes, so the fill is one run over the
    // whole memory.
    const std::size_t bytes = static_cast<std::size_t>(FreeImage_GetPitch(picture.get())) * height;
    for (std::size_t i = 0; i < bytes; ++i) {
        bits[i] = static_cast<BYTE>(random());
    }
    return picture;
}

BitmapHandle MakeFlatPicture(unsigned width, unsigned height, unsigned bpp, BYTE value) {
    BitmapHandle picture = Allocate(width, height, bpp);
    BYTE* bits = FreeImage_GetBits(picture.get());
    const std::size_t bytes = static_cast<std::size_t>(FreeImage_GetPitch(picture.get())) * height;
    // At 1 bit a byte holds eight pixels, so a plain value of 1 would light one pixel in eight.
    std::memset(bits, bpp == 1 ? (value ? 0xFF : 0x00) : value, bytes);
    return picture;
}

std::vector<BYTE> CopiedPixel(FIBITMAP* source, unsigned row, unsigned column) {
    const unsigned bpp = FreeImage_GetBPP(source);
    const BYTE* line = FreeImage_GetScanLine(source, static_cast<int>(row));
    if (bpp == 1) {
        // The leftmost pixel is the highest bit: column 10 is in byte 1, shifted right by 5.
        const bool set = (line[column / 8] >> (7 - column % 8)) & 1;
        const bool lit = FreeImage_GetColorType(source) == FIC_MINISWHITE ? !set : set;
        return {static_cast<BYTE>(lit ? 255 : 0)};
    }
    // Multiplying before dividing gives the byte offset: column 3 at 24 bits starts at 72 / 8 = 9.
    const BYTE* pixel = line + column * bpp / 8;
    return {pixel, pixel + std::max(bpp / 8, 1u)};
}

GuardedTarget::GuardedTarget(std::size_t size, BYTE fill, std::size_t guard)
    : m_size(size), m_guard(guard), m_bytes(size + 2 * guard, fill) {
    for (std::size_t i = 0; i < guard; ++i) {
        m_bytes[i] = GuardByte(i);
        // The rear guard carries the pattern on from i + guard, so with 64 guard bytes it starts
        // with 0xE5, not 0xA5. GuardsIntact must use the same offset.
        m_bytes[guard + size + i] = GuardByte(i + guard);
    }
}

bool GuardedTarget::GuardsIntact() const {
    for (std::size_t i = 0; i < m_guard; ++i) {
        if (m_bytes[i] != GuardByte(i) || m_bytes[m_guard + m_size + i] != GuardByte(i + m_guard)) {
            return false;
        }
    }
    return true;
}

std::vector<BYTE> GuardedTarget::Bytes() const {
    return {m_bytes.begin() + static_cast<std::ptrdiff_t>(m_guard),
            m_bytes.begin() + static_cast<std::ptrdiff_t>(m_guard + m_size)};
}
