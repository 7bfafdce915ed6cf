/*
 * Plans once which source bytes each destination pixel takes, then replays that plan for every
 * row. The constructor turns columns into byte offsets and covers as much of the row's start as it
 * can with shuffle blocks. Draw replays the blocks first and hands the remaining pixels to Copy.
 * That order matters for three-byte pixels, where a block or a four-byte copy spills one byte onto
 * the pixel after it, which must be written later.
 */
#include "scalers/PixelGather.h"

#include <algorithm>
#include <cstring>

#include "kernels/AreaPixel.h"
#include "kernels/InstructionSet.h"

namespace {

// One 128-bit register, which is also the reach of a byte shuffle's indices.
constexpr unsigned kBlockBytes = 16;
constexpr std::size_t kLineBytes = 64;
constexpr std::uint32_t kChunkPixels = 32;

}  // namespace

PixelGather::PixelGather(const std::uint32_t* columns, std::uint32_t count, std::uint32_t first,
                         unsigned pixelBytes, std::size_t readableBytes, bool opaque)
    : m_bytes(count),
      m_wordsEnd(count),
      m_pixelBytes(pixelBytes),
      m_opaque(opaque),
      m_blockPixels(pixelBytes == 3 ? 5 : kBlockBytes / pixelBytes) {
    // Offsets are unsigned, so no column may lie before `first`.
    for (std::uint32_t j = 0; j < count; ++j) {
        m_bytes[j] = (columns[j] - first) * pixelBytes;
    }
    if (count > 0) {
        m_spanBytes = std::size_t{m_bytes[count - 1]} + pixelBytes;
    }
    // Not the last destination pixel, nor those that take the last source column: the word
    // would reach past what is drawn or past the row.
    while (m_wordsEnd > 0 &&
           (m_wordsEnd == count || columns[m_wordsEnd - 1] == columns[count - 1])) {
        --m_wordsEnd;
    }
    if (!RunsAvx2()) {
        return;
    }
    // Blocks from the row's start while each one's source bytes lie within sixteen readable
    // bytes; a three-byte block's sixteenth byte lands on the pixel after it, which must exist.
    const std::uint32_t trailing = pixelBytes == 3 ? 1 : 0;
    // The first block that fails ends the plan instead of being skipped, because Draw takes the
    // blocks as an unbroken run from pixel 0.
    for (std::uint32_t j = 0; j + m_blockPixels + trailing <= count; j += m_blockPixels) {
        const std::uint32_t source = m_bytes[j];
        const std::uint32_t last = m_bytes[j + m_blockPixels - 1];
        if (last + pixelBytes - source > kBlockBytes || source + kBlockBytes > readableBytes) {
            break;
        }
        // Three-byte pixels from columns 0, 0, 1, 1, 2 have offsets 0, 0, 3, 3, 6 and give the
        // indices 0 1 2, 0 1 2, 3 4 5, 3 4 5, 6 7 8. The sixteenth index stays 0.
        std::array<std::uint8_t, 16> shuffle{};
        for (unsigned b = 0; b < m_blockPixels * pixelBytes; ++b) {
            shuffle[b] =
                static_cast<std::uint8_t>(m_bytes[j + b / pixelBytes] - source + b % pixelBytes);
        }
        m_blockSources.push_back(source);
        m_blockShuffles.push_back(shuffle);
    }
}

// Runs left to right so that each spilled fourth byte is overwritten by its own pixel. From
// m_wordsEnd on, exactly three bytes are copied.
template <unsigned PixelBytes>
void PixelGather::Copy(const BYTE* row, std::uint32_t from, std::uint32_t to, BYTE* target) const {
    const std::uint32_t* const bytes = m_bytes.data();
    std::uint32_t j = from;
    if constexpr (PixelBytes == 3) {
        for (; j < std::min(to, m_wordsEnd); ++j) {
            std::memcpy(target + std::size_t{j} * 3, row + bytes[j], 4);
        }
    }
    for (; j < to; ++j) {
        BYTE* out = target + std::size_t{j} * PixelBytes;
        if constexpr (PixelBytes == 4) {
            std::uint32_t value;
            // memcpy, because the offsets promise no alignment.
            std::memcpy(&value, row + bytes[j], 4);
            if (m_opaque) {
                value |= std::uint32_t{kOpaque} << 24;
            }
            std::memcpy(out, &value, 4);
        } else {
            std::memcpy(out, row + bytes[j], PixelBytes);
        }
    }
}

void PixelGather::Draw(const BYTE* row, std::uint32_t from, std::uint32_t to, BYTE* target) const {
    switch (m_pixelBytes) {
        case 1:
            Copy<1>(row, from, to, target);
            break;
        case 3:
            Copy<3>(row, from, to, target);
            break;
        default:
            Copy<4>(row, from, to, target);
            break;
    }
}

void PixelGather::Draw(const BYTE* row, BYTE* target, const BYTE* next) const {
    const std::size_t blocks = m_blockSources.size();
    if (blocks > 0) {
        const std::uint32_t fourthByte =
            m_pixelBytes == 4 && m_opaque ? std::uint32_t{kOpaque} << 24 : 0;
        GatherBlocksVector(row, m_blockSources.data(), m_blockShuffles.data(), blocks,
                           m_blockPixels * m_pixelBytes, fourthByte, target);
    }
    const auto from = static_cast<std::uint32_t>(blocks * m_blockPixels);
    const auto count = static_cast<std::uint32_t>(m_bytes.size());
    // Planned blocks mean a magnified row, whose source bytes are few, so fetching ahead is left
    // out.
    if (next == nullptr || blocks > 0) {
        Draw(row, from, count, target);
        return;
    }
    const std::size_t lines = (m_spanBytes + kLineBytes - 1) / kLineBytes;
    std::size_t fetched = 0;
    for (std::uint32_t j = from; j < count; j += kChunkPixels) {
        const std::uint32_t end = std::min(count, j + kChunkPixels);
        // Spreads the fetches evenly over the row: a span of 100 lines drawn as 320 pixels fetches
        // 10 lines before each chunk of 32.
        for (const std::size_t due = lines * end / count; fetched < due; ++fetched) {
            __builtin_prefetch(next + fetched * kLineBytes);
        }
        Draw(row, j, end, target);
    }
}
