/*
 * Stores the pixels of a bitmap and fills, copies and converts rectangles of them. Each operation
 * first clips its rectangle with Clip and then works row by row; Row alone knows that the memory
 * is bottom-up, and the row readers and writers rely on the clipping for their bounds. Copies
 * between formats go through an array of pixel values, one row at a time, which Conversion
 * translates; equal formats of whole bytes are moved directly. CreateDIBSection validates a
 * caller's header, makes the bitmap and enters it into the object table, which then gives out its
 * handle.
 */
#include "platform/gdi/DibSection.h"

#include "pixels/MonochromeBits.h"
#include "pixels/PixelLayout.h"
#include "platform/gdi/GdiHandles.h"
#include "platform/gdi/GdiObjectTable.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The part of [0, length) of a rectangle's side that lands inside both bitmaps. Positions
// are wide, so that no viewport origin or size can overflow them.
struct Overlap {
    // Offsets from the rectangle's own edge, half open, not positions in a bitmap: callers add the
    // target or source position to get a column or row.
    long long from;
    long long to;
    bool Empty() const { return to <= from; }
    // Meaningful only when not Empty. The result fits because it cannot exceed the side's length,
    // which callers hold in a LONG.
    LONG Count() const { return static_cast<LONG>(to - from); }
};

// For example, 10 pixels from source column 0 to target column -3, with both bitmaps 5 wide, give
// from = 3 and to = min(10, 8, 5) = 5: two pixels, landing in target columns 0 and 1. A zero or
// negative length gives an empty overlap.
Overlap Clip(long long target, long long source, long long length, LONG targetSize,
             LONG sourceSize) {
    return {std::max({0LL, -target, -source}),
            std::min({length, targetSize - target, sourceSize - source})};
}

// Pixel p of a row, as a value of its format. Sub-byte pixels fill a byte from its high bits.
template <unsigned Bpp>
std::uint32_t Get(const BYTE* row, std::size_t p) {
    if constexpr (Bpp == 1) {
        return MonochromeBit(row, p);
    } else if constexpr (Bpp == 4) {
        // An even pixel is the high half: byte 0xA7 holds 0xA for pixel 0 and 7 for pixel 1.
        return (row[p >> 1] >> ((p & 1) ? 0 : 4)) & 0xFu;
    } else {
        const BYTE* pixel = row + p * (Bpp / 8);
        std::uint32_t value = 0;
        for (unsigned b = 0; b < Bpp / 8; ++b) {
            // The lowest byte comes first whatever the machine's byte order: bytes 10 20 30 (hex)
            // give 0x302010.
            value |= std::uint32_t{pixel[b]} << (8 * b);
        }
        return value;
    }
}

// The inverse of Get. Sub-byte formats rewrite only the pixel's own bits, keeping its neighbours
// in the byte; value bits beyond the pixel's width are dropped.
template <unsigned Bpp>
void Put(BYTE* row, std::size_t p, std::uint32_t value) {
    if constexpr (Bpp == 1) {
        const unsigned bit = MonochromeMask(p);
        row[p >> 3] = static_cast<BYTE>((row[p >> 3] & ~bit) | ((value & 1u) ? bit : 0));
    } else if constexpr (Bpp == 4) {
        // Writing 3 to pixel 1 of byte 0xA7 uses shift 0: the low half is cleared to 0xA0 and the
        // result is 0xA3.
        const unsigned shift = (p & 1) ? 0 : 4;
        row[p >> 1] =
            static_cast<BYTE>((row[p >> 1] & ~(0xFu << shift)) | ((value & 0xFu) << shift));
    } else {
        BYTE* pixel = row + p * (Bpp / 8);
        for (unsigned b = 0; b < Bpp / 8; ++b) {
            pixel[b] = static_cast<BYTE>(value >> (8 * b));
        }
    }
}

// The depth is a template argument, so it is chosen once a row in ReadRow and not again for each
// pixel.
template <unsigned Bpp>
void ReadPixels(const BYTE* row, LONG x, LONG count, std::uint32_t* values) {
    for (LONG i = 0; i < count; ++i) {
        values[i] = Get<Bpp>(row, static_cast<std::size_t>(x + i));
    }
}

template <unsigned Bpp>
void WritePixels(BYTE* row, LONG x, LONG count, const std::uint32_t* values) {
    for (LONG i = 0; i < count; ++i) {
        Put<Bpp>(row, static_cast<std::size_t>(x + i), values[i]);
    }
}

// Turns pixel values of one format into those of another.
class Conversion {
  public:
    // Picks the cheapest way that is still exact for the pair of formats, and the order of the
    // tests matters: equal palette formats must be found before the table case, so that their
    // indices are copied unchanged instead of being matched anew.
    Conversion(const PixelFormat& from, const PixelFormat& to) : m_from(from), m_to(to) {
        if (from == to) {
            m_kind = Kind::Identity;
        } else if (from.IsIndexed()) {
            // Palette sources have few values: convert each once.
            m_kind = Kind::Table;
            for (std::uint32_t v = 0; v < (1u << from.BitsPerPixel()); ++v) {
                m_table[v] = to.ValueOf(from.ColourOf(v));
            }
        } else if (from.IsTrueColour() && to.IsTrueColour()) {
            // Both sides keep the colour in the same three bytes, so no ColourOf and ValueOf round
            // trip is needed.
            m_kind = Kind::ColourBytes;
        } else {
            m_kind = Kind::Colours;
        }
    }

    bool Identity() const { return m_kind == Kind::Identity; }

    // Converts in place. Table entries beyond the source's depth stay zero but are not reached,
    // since Get returns no value wider than the format.
    void Apply(std::vector<std::uint32_t>& values) const {
        switch (m_kind) {
            case Kind::Identity:
                return;
            case Kind::Table:
                for (std::uint32_t& v : values) {
                    v = m_table[v];
                }
                return;
            case Kind::ColourBytes:
                // Blue, green and red stay where they are; the fourth byte is no colour.
                for (std::uint32_t& v : values) {
                    v &= 0x00FFFFFFu;
                }
                return;
            case Kind::Colours:
                // Reached when the source has no palette and at least one side is not true colour,
                // so each pixel is unpacked to a colour and matched in the target format.
                for (std::uint32_t& v : values) {
                    v = m_to.ValueOf(m_from.ColourOf(v));
                }
                return;
        }
    }

  private:
    enum class Kind { Identity, Table, ColourBytes, Colours };
    // References, not copies: a Conversion must not outlive the two formats, which in CopyFrom
    // belong to the bitmaps.
    const PixelFormat& m_from;
    const PixelFormat& m_to;
    Kind m_kind;
    std::array<std::uint32_t, 256> m_table{};
};

}  // namespace

std::shared_ptr<DibSection> DibSection::Create(const PixelFormat& format, LONG width, LONG height) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    // The stride rule works in 32 bits, as the scalers that write the pixels compute it.
    const std::uint64_t rowBits = static_cast<std::uint64_t>(width) * format.BitsPerPixel();
    // Leaves room to round the bits up to a multiple of 32 without wrapping; 5 pixels of 24 bits
    // are 120 bits, padded to 128, so the stride is 16 bytes.
    if (rowBits > std::numeric_limits<std::uint32_t>::max() - 31) {
        return nullptr;
    }
    const std::uint32_t stride =
        RowStride(static_cast<std::uint32_t>(width), format.BitsPerPixel());
    // calloc leaves untouched pages to the system until they are drawn on.
    BYTE* pixels = static_cast<BYTE*>(std::calloc(static_cast<std::size_t>(stride), height));
    if (!pixels) {
        return nullptr;
    }
    return std::shared_ptr<DibSection>(
        new DibSection(format, width, height, stride, PixelMemory(pixels)));
}

DibSection::DibSection(const PixelFormat& format, LONG width, LONG height, std::uint32_t stride,
                       PixelMemory pixels)
    : m_format(format),
      m_width(width),
      m_height(height),
      m_stride(stride),
      m_pixels(std::move(pixels)) {}

// Row 0, the top one, is the last in memory: with a height of 3 it starts at 2 * stride. The row
// number is widened before multiplying, so large bitmaps do not overflow 32 bits. y must be within
// the bitmap.
BYTE* DibSection::Row(LONG y) const {
    return m_pixels.get() + static_cast<std::size_t>(m_height - 1 - y) * m_stride;
}

// The caller must have clipped: y, x and x + count are not checked here. values needs room for
// count entries.
void DibSection::ReadRow(LONG y, LONG x, LONG count, std::uint32_t* values) const {
    switch (m_format.BitsPerPixel()) {
        case 1:
            return ReadPixels<1>(Row(y), x, count, values);
        case 4:
            return ReadPixels<4>(Row(y), x, count, values);
        case 8:
            return ReadPixels<8>(Row(y), x, count, values);
        case 16:
            return ReadPixels<16>(Row(y), x, count, values);
        case 24:
            return ReadPixels<24>(Row(y), x, count, values);
        // The remaining depth is 32 bits.
        default:
            return ReadPixels<32>(Row(y), x, count, values);
    }
}

void DibSection::WriteRow(LONG y, LONG x, LONG count, const std::uint32_t* values) {
    switch (m_format.BitsPerPixel()) {
        case 1:
            return WritePixels<1>(Row(y), x, count, values);
        case 4:
            return WritePixels<4>(Row(y), x, count, values);
        case 8:
            return WritePixels<8>(Row(y), x, count, values);
        case 16:
            return WritePixels<16>(Row(y), x, count, values);
        case 24:
            return WritePixels<24>(Row(y), x, count, values);
        default:
            return WritePixels<32>(Row(y), x, count, values);
    }
}

void DibSection::Fill(long long x, long long y, LONG width, LONG height, std::uint32_t value) {
    // There is no source, so the target stands in for it and the second limit changes nothing.
    const Overlap columns = Clip(x, x, width, m_width, m_width);
    const Overlap rows = Clip(y, y, height, m_height, m_height);
    if (columns.Empty() || rows.Empty()) {
        return;
    }
    const std::vector<std::uint32_t> values(static_cast<std::size_t>(columns.Count()), value);
    const auto left = static_cast<LONG>(x + columns.from);
    const auto first = static_cast<LONG>(y + rows.from);
    // The first row is written pixel by pixel and then serves as the pattern for the others.
    WriteRow(first, left, columns.Count(), values.data());
    // Whole bytes a pixel: every other row is a copy of the first one's bytes.
    const unsigned bytes = m_format.BitsPerPixel() / 8;
    for (long long r = rows.from + 1; r < rows.to; ++r) {
        const auto row = static_cast<LONG>(y + r);
        // Below 8 bits a pixel the edges may fall inside a byte shared with pixels outside the
        // rectangle, so the bytes cannot be copied whole.
        if (bytes == 0) {
            WriteRow(row, left, columns.Count(), values.data());
        } else {
            std::memcpy(Row(row) + std::size_t{bytes} * static_cast<std::size_t>(left),
                        Row(first) + std::size_t{bytes} * static_cast<std::size_t>(left),
                        std::size_t{bytes} * static_cast<std::size_t>(columns.Count()));
        }
    }
}

void DibSection::ReadScreenPixels(long long x, long long y, LONG width, LONG height,
                                  std::uint32_t* out, std::size_t stride,
                                  std::uint32_t background) const {
    constexpr std::uint32_t kOpaque = 0xFF000000u;
    // The output starts at column 0 and is exactly width wide, so only the source's edges cut
    // anything off. x = -2 and width 10 on a bitmap 5 wide give from = 2 and to = 7, with
    // background on both sides.
    const Overlap columns = Clip(0, x, width, width, m_width);
    const unsigned bpp = m_format.BitsPerPixel();
    // Palette formats, and 16 bits through their masks, go through a value's colour; true
    // colour keeps its blue, green and red bytes.
    std::array<std::uint32_t, 256> table{};
    if (m_format.IsIndexed()) {
        for (std::uint32_t v = 0; v < (1u << bpp); ++v) {
            const RGBQUAD c = m_format.ColourOf(v);
            table[v] = kOpaque | std::uint32_t{c.rgbRed} << 16 | std::uint32_t{c.rgbGreen} << 8 |
                       c.rgbBlue;
        }
    }
    // Used only for the depths read through ReadRow: 1, 4 and 16 bits.
    std::vector<std::uint32_t> values(columns.Empty() ? 0
                                                      : static_cast<std::size_t>(columns.Count()));
    // Rows are not clipped beforehand as in Fill, because those outside the bitmap must still be
    // written, as background. out therefore needs height rows of width pixels.
    for (LONG i = 0; i < height; ++i, out += stride) {
        const long long row = y + i;
        if (row < 0 || row >= m_height || columns.Empty()) {
            std::fill(out, out + width, background);
            continue;
        }
        std::fill(out, out + columns.from, background);
        std::fill(out + columns.to, out + width, background);
        const BYTE* in = Row(static_cast<LONG>(row));
        // The first bitmap column that is read; x + columns.from is never negative once the
        // overlap is not empty.
        const auto from = static_cast<std::size_t>(x + columns.from);
        std::uint32_t* to = out + columns.from;
        const auto count = static_cast<std::size_t>(columns.Count());
        if (bpp == 24) {
            const BYTE* pixel = in + 3 * from;
            std::size_t j = 0;
            // Four pixels from three little-endian words, whose bytes are already blue, green
            // and red in the order the screen's pixels keep them.
            for (; std::endian::native == std::endian::little && j + 4 <= count;
                 j += 4, pixel += 12) {
                // As bytes the words hold B0 G0 R0 B1, G1 R1 B2 G2 and R2 B3 G3 R3, hence the
                // masks and shifts. memcpy is used because a 3-byte pixel need not start on a word
                // boundary.
                std::uint32_t w[3];
                std::memcpy(w, pixel, sizeof w);
                to[j] = kOpaque | (w[0] & 0xFFFFFFu);
                to[j + 1] = kOpaque | (w[0] >> 24) | ((w[1] & 0xFFFFu) << 8);
                to[j + 2] = kOpaque | (w[1] >> 16) | ((w[2] & 0xFFu) << 16);
                to[j + 3] = kOpaque | (w[2] >> 8);
            }
            // The last one to three pixels, or the whole row on a machine that is not
            // little-endian.
            for (; j < count; ++j, pixel += 3) {
                to[j] = kOpaque | std::uint32_t{pixel[2]} << 16 | std::uint32_t{pixel[1]} << 8 |
                        pixel[0];
            }
        } else if (bpp == 32) {
            const BYTE* pixel = in + 4 * from;
            for (std::size_t j = 0; j < count; ++j, pixel += 4) {
                // The fourth byte in memory is not used; the result is always opaque.
                to[j] = kOpaque | std::uint32_t{pixel[2]} << 16 | std::uint32_t{pixel[1]} << 8 |
                        pixel[0];
            }
        } else if (bpp == 8) {
            for (std::size_t j = 0; j < count; ++j) {
                to[j] = table[in[from + j]];
            }
        } else {
            ReadRow(static_cast<LONG>(row), static_cast<LONG>(from), columns.Count(),
                    values.data());
            for (std::size_t j = 0; j < count; ++j) {
                if (m_format.IsIndexed()) {
                    to[j] = table[values[j]];
                } else {
                    const RGBQUAD c = m_format.ColourOf(values[j]);
                    to[j] = kOpaque | std::uint32_t{c.rgbRed} << 16 |
                            std::uint32_t{c.rgbGreen} << 8 | c.rgbBlue;
                }
            }
        }
    }
}

// The clipped offsets apply to both rectangles, so a part cut off on one side is skipped on the
// other too and the pixels stay aligned.
void DibSection::CopyFrom(const DibSection& source, long long x, long long y, LONG width,
                          LONG height, long long sourceX, long long sourceY) {
    const Overlap columns = Clip(x, sourceX, width, m_width, source.m_width);
    const Overlap rows = Clip(y, sourceY, height, m_height, source.m_height);
    if (columns.Empty() || rows.Empty()) {
        return;
    }
    const LONG count = columns.Count();
    const LONG targetX = static_cast<LONG>(x + columns.from);
    const LONG fromX = static_cast<LONG>(sourceX + columns.from);
    const LONG targetY = static_cast<LONG>(y + rows.from);
    const LONG fromY = static_cast<LONG>(sourceY + rows.from);
    const Conversion conversion(source.m_format, m_format);
    // 1-bit and 4-bit rows take the value path even when the formats match, since the two columns
    // may lie at different bit positions in their bytes.
    const bool sameBytes = conversion.Identity() && m_format.BitsPerPixel() >= 8;

    // Within one bitmap a copy downwards must take the rows from the bottom up, or it would
    // read rows that it has already written.
    const bool bottomFirst = &source == this && y > sourceY;
    std::vector<std::uint32_t> values(static_cast<std::size_t>(count));
    for (LONG i = 0; i < rows.Count(); ++i) {
        const LONG r = bottomFirst ? rows.Count() - 1 - i : i;
        if (sameBytes) {
            const std::size_t bytes = m_format.BitsPerPixel() / 8;
            // memmove, because with the source in this same bitmap and the same row the two ranges
            // may overlap.
            std::memmove(Row(targetY + r) + targetX * bytes, source.Row(fromY + r) + fromX * bytes,
                         count * bytes);
            continue;
        }
        // The whole row is read before any of it is written, so overlap within a row does no harm
        // on this path either.
        source.ReadRow(fromY + r, fromX, count, values.data());
        conversion.Apply(values);
        WriteRow(targetY + r, targetX, count, values.data());
    }
}

// bits is cleared before any test, so a caller that passes it sees null after every failure. A
// zero or negative width or height is refused by DibSection::Create.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset) {
    if (bits) {
        *bits = nullptr;
    }
    if (!info || usage != DIB_RGB_COLORS || section || offset != 0) {
        return nullptr;
    }
    const std::optional<PixelFormat> format = PixelFormat::FromInfo(*info);
    if (!format) {
        return nullptr;
    }
    std::shared_ptr<DibSection> dib =
        DibSection::Create(*format, info->bmiHeader.biWidth, info->bmiHeader.biHeight);
    if (!dib) {
        return nullptr;
    }
    // Fetched before the move below empties dib. The memory stays the bitmap's: the caller must
    // not free it or use it after the bitmap is gone.
    if (bits) {
        *bits = dib->Bits();
    }
    return static_cast<HBITMAP>(GdiObjectTable::Instance().Add(std::move(dib)));
}

// Fields not set here are zero from the initialiser. Rows are padded to 4 bytes, so a reader of
// bits must step by 16 bytes, not 15, for a width of 5.
HBITMAP CreateTrueColourSection(int width, int height, void** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}
