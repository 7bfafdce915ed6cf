/*
 * Hands out source rows as plain bytes, whatever the bit depth. The constructor picks a
 * translation and builds its table, Prepare fixes the column range and empties the slots, and Row
 * returns a pointer into the bitmap or into a slot that Translate fills on a miss. Prepare must
 * come before Row, since a translated row otherwise has no slot to go to.
 */
#include "scalers/AreaSource.h"

#include "pixels/MonochromeBits.h"

#include <cstring>
#include <limits>

namespace {

constexpr std::uint32_t kNoRow = std::numeric_limits<std::uint32_t>::max();

}  // namespace

AreaSource::AreaSource(const ScaleRequest& request, BitLevels bitLevels) {
    switch (FreeImage_GetBPP(request.source)) {
        case 1: {
            m_pixelBytes = 1;
            m_translation = Translation::kBits;
            const bool fromPalette = bitLevels == BitLevels::kPalette;
            BYTE lit = fromPalette ? request.targetPalette[255].rgbRed : 255;
            BYTE unlit = fromPalette ? request.targetPalette[0].rgbRed : 0;
            if (WhiteIsZero(request.source)) {
                std::swap(lit, unlit);
            }
            for (unsigned byte = 0; byte < 256; ++byte) {
                std::array<BYTE, 8> levels;
                for (unsigned bit = 0; bit < 8; ++bit) {
                    levels[bit] = (byte & MonochromeMask(bit)) ? lit : unlit;
                }
                // Copied as memory, so the eight levels keep their pixel order on any byte order.
                std::memcpy(&m_bitBytes[byte], levels.data(), 8);
            }
            break;
        }
        case 8: {
            m_pixelBytes = 1;
            bool identity = true;
            for (unsigned i = 0; i < 256; ++i) {
                m_levels[i] = request.targetPalette[i].rgbRed;
                identity = identity && m_levels[i] == i;
            }
            m_translation = identity ? Translation::kNone : Translation::kLevels;
            break;
        }
        case 24:
            m_pixelBytes = 3;
            break;
        case 32:
            m_pixelBytes = 4;
            break;
        // The pixel size stays 0, which makes Drawn false.
        default:
            break;
    }
}

void AreaSource::Prepare(std::uint32_t first, std::uint32_t end, unsigned slots) {
    m_first = first;
    m_end = end;
    if (m_translation == Translation::kNone) {
        return;
    }
    // A 1-bit row is translated a whole source byte at a time, from the byte holding `first`.
    m_slotBytes = end - first + 16;
    // The 16 spare bytes absorb the rounding to whole source bytes, at most 7 levels at each end:
    // for [5, 18), bytes 0 to 2 give 24 levels in a 29-byte slot.
    m_slots.assign(m_slotBytes * slots, 0);
    m_slotRows.assign(slots, kNoRow);
}

const BYTE* AreaSource::Row(const AreaGrid& grid, std::uint32_t r) {
    const BYTE* row = grid.SourceRow(r);
    if (m_translation == Translation::kNone) {
        return row + std::size_t{m_first} * m_pixelBytes;
    }
    // Consecutive rows fall in different slots, so as many of them as there are slots stay valid
    // together.
    const std::size_t slot = r % m_slotRows.size();
    BYTE* out = m_slots.data() + slot * m_slotBytes;
    if (m_slotRows[slot] != r) {
        Translate(row, out);
        m_slotRows[slot] = r;
    }
    // Skips the levels that precede `first` in its source byte: 5 of them when it is 13.
    return m_translation == Translation::kBits ? out + m_first % 8 : out;
}

void AreaSource::Translate(const BYTE* row, BYTE* out) const {
    if (m_translation == Translation::kLevels) {
        for (std::uint32_t c = m_first; c < m_end; ++c) {
            *out++ = m_levels[row[c]];
        }
        return;
    }
    for (std::uint32_t byte = m_first / 8; byte < (m_end + 7) / 8; ++byte) {
        std::memcpy(out, &m_bitBytes[row[byte]], 8);
        out += 8;
    }
}
