// Inside platform/gdi only: a DIB section's pixel memory and the pixel operations of DCs.
//
// Coordinates here are device coordinates: x from the left, y from the top row as shown,
// while the memory keeps the bottom row first.
#pragma once

#include "platform/gdi/GdiResource.h"
#include "platform/gdi/PixelFormat.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

class DibSection : public GdiResource {
  public:
    // Null when the size is not positive or the memory cannot be had.
    static std::shared_ptr<DibSection> Create(const PixelFormat& format, LONG width, LONG height);

    const PixelFormat& Format() const { return m_format; }
    LONG Width() const { return m_width; }
    LONG Height() const { return m_height; }
    BYTE* Bits() { return m_pixels.get(); }

    // Both clip to this bitmap, and BitBlt also to the source. The value is in this format.
    void Fill(long long x, long long y, LONG width, LONG height, std::uint32_t value);
    // Converts the source's pixels to this format where the formats differ. The source may
    // be this bitmap, the rectangles overlapping.
    void CopyFrom(const DibSection& source, long long x, long long y, LONG width, LONG height,
                  long long sourceX, long long sourceY);
    // The rectangle as top-down pixels 0xFFRRGGBB, rows `stride` pixels apart; `background`
    // where it leaves this bitmap.
    void ReadScreenPixels(long long x, long long y, LONG width, LONG height, std::uint32_t* out,
                          std::size_t stride, std::uint32_t background) const;

    // The DC the bitmap is selected into, if any: a bitmap is in one DC at a time.
    std::atomic<const void*> selectedInto{nullptr};

  private:
    struct FreePixels {
        void operator()(BYTE* pixels) const { std::free(pixels); }
    };
    using PixelMemory = std::unique_ptr<BYTE, FreePixels>;

    DibSection(const PixelFormat& format, LONG width, LONG height, std::uint32_t stride,
               PixelMemory pixels);

    BYTE* Row(LONG y) const;
    void ReadRow(LONG y, LONG x, LONG count, std::uint32_t* values) const;
    void WriteRow(LONG y, LONG x, LONG count, const std::uint32_t* values);

    PixelFormat m_format;
    LONG m_width;
    LONG m_height;
    std::uint32_t m_stride;
    PixelMemory m_pixels;
};
