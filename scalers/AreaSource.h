// The source as the area family's scalers read it: rows of byte values, one to four a pixel.
//   1 bit   one grey level a pixel, the level of a lit or an unlit bit
//   8 bits  the red component of the target palette entry that the source byte names
//   24, 32  blue, green and red; at 32 bits the fourth byte is carried along and the target's
//           fourth byte is then set opaque
// 24 and 32-bit rows, and 8-bit rows under a palette whose red components are the identity
// (the canvas's grey ramp), are read in place; the others are translated once per source row.
// 4-bit and 16-bit sources are not drawn: the target keeps its background.
#pragma once

#include "pixels/OutOfMemory.h"
#include "scalers/AreaGrid.h"

#include <FreeImage.h>

#include <array>
#include <cstdint>
#include <vector>

// What a lit and an unlit bit of a 1-bit source are worth.
enum class BitLevels {
    kFull,     // 255 and 0
    kPalette,  // the red components of target palette entries 255 and 0
};

class AreaSource {
  public:
    AreaSource(const ScaleRequest& request, BitLevels bitLevels);

    // Bytes of a pixel in the source rows as the scalers read them, and in the target.
    unsigned PixelBytes() const { return m_pixelBytes; }
    bool Drawn() const { return m_pixelBytes != 0; }

    // Keeps `slots` translated rows of the columns [first, end): enough for the rows that one
    // destination row reads at once, since destination rows move up the picture.
    void Prepare(std::uint32_t first, std::uint32_t end, unsigned slots);
    // Rows read in place are worth fetching ahead; translated ones are fetched as translated.
    bool ReadsInPlace() const { return m_translation == Translation::kNone; }
    // Column `first` of source row r, as bytes; valid until `slots` other rows are read.
    const BYTE* Row(const AreaGrid& grid, std::uint32_t r);

  private:
    enum class Translation { kNone, kLevels, kBits };

    void Translate(const BYTE* row, BYTE* out) const;

    unsigned m_pixelBytes = 0;
    Translation m_translation = Translation::kNone;
    std::array<BYTE, 256> m_levels{};
    std::array<std::uint64_t, 256> m_bitBytes{};  // the eight levels of each source byte
    std::uint32_t m_first = 0;
    std::uint32_t m_end = 0;
    std::size_t m_slotBytes = 0;
    std::vector<BYTE> m_slots;
    std::vector<std::uint32_t> m_slotRows;
};

// Lays the grid of `request` and runs `rule(grid, source)`. Returns 1 when done (also when
// there is nothing to draw) and 0 when the maps cannot be allocated or the request would leave
// the target or the scaled picture.
template <class Rule>
int RenderArea(const ScaleRequest& request, BitLevels bitLevels, Rule&& rule) {
    return ZeroWhenOutOfMemory([=] {
        AreaSource source(request, bitLevels);
        if (!source.Drawn()) {
            return 1;
        }
        AreaGrid grid;
        switch (grid.Lay(request)) {
            case AreaGrid::Layout::kRefused:
                return 0;
            case AreaGrid::Layout::kEmpty:
                return 1;
            case AreaGrid::Layout::kReady:
                break;
        }
        rule(grid, source);
        return 1;
    });
}
