/*
 * Describes how pixel values encode colours and converts in both directions. FromInfo checks a
 * bitmap header and fills in what its depth needs: a palette up to 8 bits, three channel masks at
 * 16, nothing more at 24 and 32. ValueOf and ColourOf then branch on the same three cases, so a
 * depth added to one needs adding to the others. Channel does the bit work for 16-bit pixels, its
 * shift and width derived once from the mask.
 */
#include "platform/gdi/PixelFormat.h"

#include "platform/gdi/GdiHandles.h"

#include <bit>
#include <cstring>

namespace {

bool TakesDepth(unsigned bpp) {
    switch (bpp) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            return true;
        default:
            return false;
    }
}

int Difference(BYTE a, BYTE b) {
    return static_cast<int>(a) - static_cast<int>(b);
}

}  // namespace

std::optional<PixelFormat> PixelFormat::FromInfo(const BITMAPINFO& info) {
    const BITMAPINFOHEADER& header = info.bmiHeader;
    const unsigned bpp = header.biBitCount;
    const bool bitFields = header.biCompression == BI_BITFIELDS;
    // BI_BITFIELDS is taken at 16 bits only; the other depths must be BI_RGB.
    if (header.biSize < sizeof(BITMAPINFOHEADER) || !TakesDepth(bpp) ||
        (header.biCompression != BI_RGB && !(bitFields && bpp == 16))) {
        return std::nullopt;
    }
    PixelFormat format(bpp);
    const BYTE* afterHeader = reinterpret_cast<const BYTE*>(&info);
    if (format.IsIndexed()) {
        const unsigned entries = 1u << bpp;
        // Clamping keeps the copy below inside the 256-entry array. At 4 bits, a biClrUsed of 0 or
        // 20 gives 16 entries, and 10 gives 10.
        format.m_colourCount =
            header.biClrUsed == 0 || header.biClrUsed > entries ? entries : header.biClrUsed;
        // The palette starts biSize bytes in, so a longer header is skipped whole. The caller must
        // have m_colourCount entries in memory there.
        std::memcpy(format.m_colours.data(), afterHeader + header.biSize,
                    format.m_colourCount * sizeof(RGBQUAD));
    } else if (bpp == 16) {
        // The masks follow the classic 40-byte header, or lie at the same place inside a
        // longer one.
        DWORD masks[3] = {FI16_555_RED_MASK, FI16_555_GREEN_MASK, FI16_555_BLUE_MASK};
        // Plain BI_RGB carries no masks and keeps the 5-5-5 defaults.
        if (bitFields) {
            std::memcpy(masks, afterHeader + sizeof(BITMAPINFOHEADER), sizeof(masks));
        }
        format.m_red = Channel::FromMask(masks[0]);
        format.m_green = Channel::FromMask(masks[1]);
        format.m_blue = Channel::FromMask(masks[2]);
    }
    return format;
}

PixelFormat PixelFormat::Monochrome() {
    PixelFormat format(1);
    // Entry 0 is already black, as the palette array starts zeroed.
    format.m_colourCount = 2;
    format.m_colours[1].rgbRed = format.m_colours[1].rgbGreen = format.m_colours[1].rgbBlue = 255;
    return format;
}

std::uint32_t PixelFormat::ValueOf(RGBQUAD colour) const {
    if (IsIndexed()) {
        std::uint32_t nearest = 0;
        int nearestDistance = 0;
        for (unsigned i = 0; i < m_colourCount; ++i) {
            const RGBQUAD& entry = m_colours[i];
            const int red = Difference(entry.rgbRed, colour.rgbRed);
            const int green = Difference(entry.rgbGreen, colour.rgbGreen);
            const int blue = Difference(entry.rgbBlue, colour.rgbBlue);
            const int distance = red * red + green * green + blue * blue;
            // The first entry always sets the mark, and the strict comparison keeps the earlier
            // entry on ties. With a black and white palette, grey 128 is 49152 from black and
            // 48387 from white, so it gives 1; grey 127 gives 0.
            if (i == 0 || distance < nearestDistance) {
                nearest = i;
                nearestDistance = distance;
            }
        }
        return nearest;
    }
    if (m_bpp == 16) {
        return m_red.Pack(colour.rgbRed) | m_green.Pack(colour.rgbGreen) |
               m_blue.Pack(colour.rgbBlue);
    }
    // Red 255, green 128, blue 0 gives 0xFF8000. The fourth byte of a 32-bit pixel comes out as 0.
    return colour.rgbBlue | (std::uint32_t{colour.rgbGreen} << 8) |
           (std::uint32_t{colour.rgbRed} << 16);
}

// COLORREF keeps red in its low byte, the reverse of a true-colour pixel value, so it is taken
// apart rather than passed on as a number.
std::uint32_t PixelFormat::ValueOf(COLORREF colour) const {
    RGBQUAD quad{};
    quad.rgbRed = GetRValue(colour);
    quad.rgbGreen = GetGValue(colour);
    quad.rgbBlue = GetBValue(colour);
    return ValueOf(quad);
}

RGBQUAD PixelFormat::ColourOf(std::uint32_t value) const {
    if (IsIndexed()) {
        // An index beyond the palette reads as black instead of reaching unused entries.
        RGBQUAD colour = value < m_colourCount ? m_colours[value] : RGBQUAD{};
        colour.rgbReserved = 0;
        return colour;
    }
    RGBQUAD colour{};
    if (m_bpp == 16) {
        colour.rgbRed = m_red.Unpack(value);
        colour.rgbGreen = m_green.Unpack(value);
        colour.rgbBlue = m_blue.Unpack(value);
    } else {
        colour.rgbBlue = static_cast<BYTE>(value);
        colour.rgbGreen = static_cast<BYTE>(value >> 8);
        colour.rgbRed = static_cast<BYTE>(value >> 16);
    }
    return colour;
}

// The reserved palette byte is left out, since ColourOf clears it. Comparing masks is enough,
// because shift and bits follow from them.
bool PixelFormat::operator==(const PixelFormat& other) const {
    if (m_bpp != other.m_bpp || m_colourCount != other.m_colourCount) {
        return false;
    }
    for (unsigned i = 0; i < m_colourCount; ++i) {
        const RGBQUAD& a = m_colours[i];
        const RGBQUAD& b = other.m_colours[i];
        if (a.rgbRed != b.rgbRed || a.rgbGreen != b.rgbGreen || a.rgbBlue != b.rgbBlue) {
            return false;
        }
    }
    return m_red.mask == other.m_red.mask && m_green.mask == other.m_green.mask &&
           m_blue.mask == other.m_blue.mask;
}

PixelFormat::Channel PixelFormat::Channel::FromMask(std::uint32_t mask) {
    Channel channel;
    channel.mask = mask;
    // countr_zero of 0 would be 32, so an empty mask gets shift 0. A mask of 0x07E0 gives shift 5
    // and 6 bits.
    channel.shift = mask == 0 ? 0 : static_cast<unsigned>(std::countr_zero(mask));
    channel.bits = static_cast<unsigned>(std::popcount(mask));
    return channel;
}

// Packing keeps a level's high bits, as 8-bit channels are usually narrowed.
std::uint32_t PixelFormat::Channel::Pack(BYTE level) const {
    // Held in 64 bits so that widening and shifting cannot overflow before the mask is applied.
    // For 5 bits at shift 10, level 200 becomes 25, then 0x6400.
    std::uint64_t narrowed = level;
    if (bits < 8) {
        narrowed >>= 8 - bits;
    } else {
        narrowed <<= bits - 8;
    }
    return static_cast<std::uint32_t>((narrowed << shift) & mask);
}

// Unpacking spreads the levels over 0..255, so full scale is white, rounded to nearest.
BYTE PixelFormat::Channel::Unpack(std::uint32_t value) const {
    if (bits == 0) {
        return 0;
    }
    const std::uint64_t level = (value & mask) >> shift;
    if (bits >= 8) {
        return static_cast<BYTE>(level >> (bits - 8));
    }
    // Adding half of top before dividing does the rounding. With 5 bits top is 31: level 25 gives
    // 6390 / 31 = 206, and 31 gives 255.
    const std::uint64_t top = (std::uint64_t{1} << bits) - 1;
    return static_cast<BYTE>((level * 255 + top / 2) / top);
}
