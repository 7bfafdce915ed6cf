// Small pictures made inside the tests, and targets with guard bytes around them.
#pragma once

#include "pixels/BitmapHandle.h"

#include <FreeImage.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// 256 entries; entry i is grey i, or grey 255 - i when inverted.
std::array<RGBQUAD, 256> GreyRamp(bool inverted = false);

// A FIT_BITMAP of the given depth. rowsBottomUp[r] holds the bytes of row r (0 = bottom) as
// FreeImage stores them, without the row padding; missing rows stay 0. 16-bit pictures get
// the 5-6-5 masks, 1- to 8-bit pictures a grey-ramp palette (1 bit: black, white).
BitmapHandle MakePicture(unsigned width, unsigned height, unsigned bpp,
                         const std::vector<std::vector<BYTE>>& rowsBottomUp = {});

// An 8-bit grey picture from rows given top-down, as one reads them in a test.
BitmapHandle MakeGreyPicture(const std::vector<std::vector<BYTE>>& rowsTopDown);

// Every pixel byte random (row padding too), from a fixed seed.
BitmapHandle MakeRandomPicture(unsigned width, unsigned height, unsigned bpp, std::uint32_t seed);

// Every pixel byte equal to value (1 bit: every bit set when value is non-zero).
BitmapHandle MakeFlatPicture(unsigned width, unsigned height, unsigned bpp, BYTE value);

// What a canvas under the grey ramp shows of a source pixel that a scaler copies: a 1-bit
// pixel 255 when lit (set, or clear in a FIC_MINISWHITE picture) and 0 otherwise, an 8-bit
// index as its grey, a 24-bit or 32-bit pixel as its bytes.
std::vector<BYTE> CopiedPixel(FIBITMAP* source, unsigned row, unsigned column);

// A buffer of `size` bytes with `guard` guard bytes on each side. All bytes start as fill;
// the guards hold a pattern that a stray write is bound to change.
class GuardedTarget {
  public:
    GuardedTarget(std::size_t size, BYTE fill, std::size_t guard = 64);
    BYTE* data() { return m_bytes.data() + m_guard; }
    const BYTE* data() const { return m_bytes.data() + m_guard; }
    std::size_t size() const { return m_size; }
    bool GuardsIntact() const;
    std::vector<BYTE> Bytes() const;

  private:
    std::size_t m_size;
    std::size_t m_guard;
    std::vector<BYTE> m_bytes;
};
