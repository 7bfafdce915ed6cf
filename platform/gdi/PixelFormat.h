// Inside platform/gdi only: how a DIB section's pixel values stand for colours.
//
// A pixel value is a palette index at 1, 4 and 8 bits, the packed 16-bit word, and the
// bytes blue, green, red (and the fourth byte at 32 bits) read as a little-endian number.
#pragma once

#include "platform/WinTypes.h"

#include <array>
#include <cstdint>
#include <optional>

class PixelFormat {
  public:
    // Nothing for a layout that DIB sections do not take.
    static std::optional<PixelFormat> FromInfo(const BITMAPINFO& info);
    // One bit a pixel, 0 black and 1 white.
    static PixelFormat Monochrome();

    unsigned BitsPerPixel() const { return m_bpp; }
    bool IsIndexed() const { return m_bpp <= 8; }
    // Blue, green and red bytes, as 24 and 32 bits keep them.
    bool IsTrueColour() const { return m_bpp >= 24; }

    // Palette formats give the nearest entry: least squared distance over red, green and
    // blue, the first entry on ties.
    std::uint32_t ValueOf(RGBQUAD colour) const;
    std::uint32_t ValueOf(COLORREF colour) const;
    RGBQUAD ColourOf(std::uint32_t value) const;

    // Equal formats give the same colours to the same pixel values.
    bool operator==(const PixelFormat& other) const;

  private:
    struct Channel {
        std::uint32_t mask = 0;
        unsigned shift = 0;
        unsigned bits = 0;
        std::uint32_t Pack(BYTE level) const;
        BYTE Unpack(std::uint32_t value) const;
        static Channel FromMask(std::uint32_t mask);
    };

    explicit PixelFormat(unsigned bpp) : m_bpp(bpp) {}

    unsigned m_bpp;
    std::array<RGBQUAD, 256> m_colours{};
    unsigned m_colourCount = 0;
    Channel m_red, m_green, m_blue;  // 16 bits only
};
