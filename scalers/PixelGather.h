// Copies of source pixels into a destination row: pixel j of the row takes the source pixel at
// column columns[j], as the nearest-neighbour samplers and the filter's edge pixels draw them.
// The columns never decrease, and the plan for them is made once a render and serves every row.
//
// While magnifying, sixteen destination bytes come from at most sixteen consecutive source
// bytes, so one byte shuffle draws them (a block): 16 one-byte pixels, 5 three-byte pixels, or
// 4 four-byte pixels. The plan keeps each block's first source byte and shuffle; pixels that
// no block covers (all of them while shrinking) are copied one by one.
#pragma once

#include <FreeImage.h>

#include <array>
#include <cstdint>
#include <vector>

class PixelGather {
  public:
    // Rows passed to Draw start at source column `first`; bytes from there up to
    // `readableBytes` may be read. A four-byte pixel's fourth byte is copied, or set to 0xFF
    // when `opaque`.
    PixelGather(const std::uint32_t* columns, std::uint32_t count, std::uint32_t first,
                unsigned pixelBytes, std::size_t readableBytes, bool opaque);

    // Draws destination pixels from..to - 1.
    void Draw(const BYTE* row, std::uint32_t from, std::uint32_t to, BYTE* target) const;
    // Draws the whole row. While shrinking, the pixels read a long stretch of every row
    // shown, so the row of the next call (`next`, when known) is fetched into the cache along
    // the way: the processor would only start on it once this row is done.
    void Draw(const BYTE* row, BYTE* target, const BYTE* next = nullptr) const;

    // Bytes of the source row from `first` that the pixels read.
    std::size_t SpanBytes() const { return m_spanBytes; }

  private:
    template <unsigned PixelBytes>
    void Copy(const BYTE* row, std::uint32_t from, std::uint32_t to, BYTE* target) const;

    std::vector<std::uint32_t> m_bytes;  // of each pixel in the row
    // A 3-byte pixel goes as a 4-byte word before this: its fourth byte is read from the next
    // source pixel and lands on the next destination pixel, which is written after it.
    std::uint32_t m_wordsEnd = 0;
    unsigned m_pixelBytes;
    bool m_opaque;
    std::size_t m_spanBytes = 0;

    unsigned m_blockPixels;
    std::vector<std::uint32_t> m_blockSources;
    std::vector<std::array<std::uint8_t, 16>> m_blockShuffles;
};

// Draws `blocks` blocks of `blockPixels` pixels each from the plan's sources and shuffles; a
// four-byte pixel's fourth byte is ORed with `fourthByte`. Needs AVX2 (RunsAvx2()).
void GatherBlocksVector(const BYTE* row, const std::uint32_t* sources,
                        const std::array<std::uint8_t, 16>* shuffles, std::size_t blocks,
                        unsigned blockBytes, std::uint32_t fourthByte, BYTE* target);
