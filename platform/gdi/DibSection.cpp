#include "platform/gdi/DibSection.h"

#include "platform/gdi/GdiHandles.h"
#include "platform/gdi/GdiObjectTable.h"
#include "scalers/PixelLayout.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The part of [0, length) of a rectangle's side that lands inside both bitmaps. Positions
// are wide, so that no viewport origin or size can overflow them.
struct Overlap {
    long long from;
    long long to;
    bool Empty() const { return to <= from; }
    LONG Count() const { return static_cast<LONG>(to - from); }
};

Overlap Clip(long long target, long long source, long long length, LONG targetSize,
             LONG sourceSize) {
    return {std::max({0LL, -target, -source}),
            std::min({length, targetSize - target, sourceSize - source})};
}

}  // namespace

std::shared_ptr<DibSection> DibSection::Create(const PixelFormat& format, LONG width, LONG height) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    // The stride rule works in 32 bits, as the scalers that write the pixels compute it.
    const std::uint64_t rowBits = static_cast<std::uint64_t>(width) * format.BitsPerPixel();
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

BYTE* DibSection::Row(LONG y) const {
    return m_pixels.get() + static_cast<std::size_t>(m_height - 1 - y) * m_stride;
}

void DibSection::ReadRow(LONG y, LONG x, LONG count, std::uint32_t* values) const {
    const BYTE* row = Row(y);
    for (LONG i = 0; i < count; ++i) {
        const std::size_t p = static_cast<std::size_t>(x + i);
        switch (m_format.BitsPerPixel()) {
            case 1:
                values[i] = (row[p >> 3] >> (7 - (p & 7))) & 1u;
                break;
            case 4:
                values[i] = (row[p >> 1] >> ((p & 1) ? 0 : 4)) & 0xFu;
                break;
            case 8:
                values[i] = row[p];
                break;
            case 16:
                values[i] = row[2 * p] | (std::uint32_t{row[2 * p + 1]} << 8);
                break;
            case 24:
                values[i] = row[3 * p] | (std::uint32_t{row[3 * p + 1]} << 8) |
                            (std::uint32_t{row[3 * p + 2]} << 16);
                break;
            default:
                values[i] = row[4 * p] | (std::uint32_t{row[4 * p + 1]} << 8) |
                            (std::uint32_t{row[4 * p + 2]} << 16) |
                            (std::uint32_t{row[4 * p + 3]} << 24);
                break;
        }
    }
}

void DibSection::WriteRow(LONG y, LONG x, LONG count, const std::uint32_t* values) {
    BYTE* row = Row(y);
    for (LONG i = 0; i < count; ++i) {
        const std::size_t p = static_cast<std::size_t>(x + i);
        const std::uint32_t v = values[i];
        switch (m_format.BitsPerPixel()) {
            case 1: {
                const BYTE bit = static_cast<BYTE>(0x80u >> (p & 7));
                row[p >> 3] = static_cast<BYTE>((row[p >> 3] & ~bit) | ((v & 1u) ? bit : 0));
                break;
            }
            case 4: {
                const unsigned shift = (p & 1) ? 0 : 4;
                row[p >> 1] =
                    static_cast<BYTE>((row[p >> 1] & ~(0xFu << shift)) | ((v & 0xFu) << shift));
                break;
            }
            case 8:
                row[p] = static_cast<BYTE>(v);
                break;
            case 16:
                row[2 * p] = static_cast<BYTE>(v);
                row[2 * p + 1] = static_cast<BYTE>(v >> 8);
                break;
            case 24:
                row[3 * p] = static_cast<BYTE>(v);
                row[3 * p + 1] = static_cast<BYTE>(v >> 8);
                row[3 * p + 2] = static_cast<BYTE>(v >> 16);
                break;
            default:
                row[4 * p] = static_cast<BYTE>(v);
                row[4 * p + 1] = static_cast<BYTE>(v >> 8);
                row[4 * p + 2] = static_cast<BYTE>(v >> 16);
                row[4 * p + 3] = static_cast<BYTE>(v >> 24);
                break;
        }
    }
}

void DibSection::Fill(long long x, long long y, LONG width, LONG height, std::uint32_t value) {
    const Overlap columns = Clip(x, x, width, m_width, m_width);
    const Overlap rows = Clip(y, y, height, m_height, m_height);
    if (columns.Empty() || rows.Empty()) {
        return;
    }
    const std::vector<std::uint32_t> values(static_cast<std::size_t>(columns.Count()), value);
    for (long long r = rows.from; r < rows.to; ++r) {
        WriteRow(static_cast<LONG>(y + r), static_cast<LONG>(x + columns.from), columns.Count(),
                 values.data());
    }
}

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
    const bool sameFormat = source.m_format == m_format;

    // Palette sources have few values: convert each once.
    std::array<std::uint32_t, 256> converted{};
    if (!sameFormat && source.m_format.IsIndexed()) {
        for (std::uint32_t v = 0; v < (1u << source.m_format.BitsPerPixel()); ++v) {
            converted[v] = m_format.ValueOf(source.m_format.ColourOf(v));
        }
    }

    // Within one bitmap a copy downwards must take the rows from the bottom up, or it would
    // read rows that it has already written.
    const bool bottomFirst = &source == this && y > sourceY;
    std::vector<std::uint32_t> values(static_cast<std::size_t>(count));
    for (LONG i = 0; i < rows.Count(); ++i) {
        const LONG r = bottomFirst ? rows.Count() - 1 - i : i;
        if (sameFormat && m_format.BitsPerPixel() >= 8) {
            const std::size_t bytes = m_format.BitsPerPixel() / 8;
            std::memmove(Row(targetY + r) + targetX * bytes, source.Row(fromY + r) + fromX * bytes,
                         count * bytes);
            continue;
        }
        source.ReadRow(fromY + r, fromX, count, values.data());
        if (!sameFormat) {
            for (std::uint32_t& v : values) {
                v = source.m_format.IsIndexed() ? converted[v]
                                                : m_format.ValueOf(source.m_format.ColourOf(v));
            }
        }
        WriteRow(targetY + r, targetX, count, values.data());
    }
}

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
    if (bits) {
        *bits = dib->Bits();
    }
    return static_cast<HBITMAP>(GdiObjectTable::Instance().Add(std::move(dib)));
}
