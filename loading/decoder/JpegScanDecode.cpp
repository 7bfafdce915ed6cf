#include "loading/decoder/JpegScanDecode.h"

#include "loading/JpegMarkers.h"

#include "loading/decoder/JpegCoefficientRows.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// The stream's order of a block's coefficients as places in its natural order. A run that goes
// past the last coefficient lands on it, as in libjpeg, whose table ends the same way; so does
// the end of a block's run, whose zero goes where no coefficient has been written.
constexpr std::array<std::uint8_t, 64 + JpegHuffmanTable::kEndRun> kNatural = [] {
    constexpr std::uint8_t zigzag[64] = {
        0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
        41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
        30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    std::array<std::uint8_t, 64 + JpegHuffmanTable::kEndRun> natural{};
    for (std::size_t k = 0; k < natural.size(); ++k) {
        natural[k] = k < 64 ? zigzag[k] : 63;
    }
    return natural;
}();

// Blocks of one MCU in an interleaved scan, at most: libjpeg's limit.
constexpr int kMostBlocks = 10;
// Bits the window holds after a fill, at least: a code of 16 bits and 15 extra bits, or two
// value entries.
constexpr int kFilledBits = 32;
static_assert(kFilledBits >= 2 * JpegHuffmanTable::kLookupBits);

// The decode's inner steps, which must not cost a call each.
#define KORVEL_INLINE inline __attribute__((always_inline))

// Whether one of the eight bytes of `word` is 0xFF: a zero byte of its complement.
bool HasFF(std::uint64_t word) {
    const std::uint64_t complement = ~word;
    return ((complement - 0x0101010101010101u) & ~complement & 0x8080808080808080u) != 0;
}

// Where the decode stands: a 64-bit window of the stream's bits, the next at its top, how many
// it holds and the next byte to read. It is a value of its own so that it stays in registers
// through the decode of a block.
struct Cursor {
    std::uint64_t bits = 0;  // past the count, zero
    int count = 0;
    const JOCTET* next = nullptr;
};

KORVEL_INLINE void Take(Cursor& cursor, unsigned bits) {
    cursor.bits <<= bits;
    cursor.count -= static_cast<int>(bits);
}

// The entropy-coded bytes behind a cursor. A 0xFF byte is followed by a zero byte that is not
// data, or by fill bytes of 0xFF and a marker, which ends the data; past it the window fills
// with zero bits, counted as padding, as libjpeg's does.
class EntropyBytes {
  public:
    EntropyBytes(jpeg_decompress_struct& info, Cursor& cursor)
        : m_info(info), m_end(info.src->next_input_byte + info.src->bytes_in_buffer) {
        cursor.next = info.src->next_input_byte;
    }
    // Leaves the source at the cursor.
    void Give(const Cursor& cursor) {
        m_info.src->next_input_byte = cursor.next;
        m_info.src->bytes_in_buffer = static_cast<std::size_t>(m_end - cursor.next);
    }

    // At least kFilledBits bits in the window; as many bytes as fit, eight at a time where none
    // is 0xFF, whose meaning the bytes after it tell.
    KORVEL_INLINE void Fill(Cursor& cursor) {
        if (cursor.count >= kFilledBits) {
            return;
        }
        if (m_end - cursor.next >= 8 && m_marker == 0) {
            std::uint64_t word;
            std::memcpy(&word, cursor.next, sizeof word);
            word = __builtin_bswap64(word);
            if (!HasFF(word)) {
                const int bytes = (63 - cursor.count) >> 3;
                const int kept = cursor.count + 8 * bytes;
                cursor.bits |= (word >> cursor.count) & ~(~std::uint64_t{0} >> kept);
                cursor.next += bytes;
                cursor.count = kept;
                return;
            }
        }
        cursor = FillByBytes(cursor);
    }

    // Whether no bit has been taken past the data.
    bool Clean(const Cursor& cursor) const { return !m_failed && cursor.count >= m_padding; }

    // The marker that ends a segment, its bits all taken but a byte's padding; -1 when more
    // data, something else or nothing comes first.
    int EndSegment(Cursor& cursor) {
        if (!Clean(cursor) || cursor.count - m_padding >= 8) {
            return -1;
        }
        cursor.bits = 0;
        cursor.count = 0;
        m_padding = 0;
        int marker = m_marker;
        m_marker = 0;
        if (marker == 0) {
            if (NextByte(cursor) != 0xFF) {
                return -1;
            }
            do {
                marker = NextByte(cursor);
            } while (marker == 0xFF);
        }
        return marker > 0 ? marker : -1;
    }

  private:
    __attribute__((noinline)) Cursor FillByBytes(Cursor cursor) {
        while (cursor.count <= 56) {
            if (m_marker != 0) {
                cursor.count += 8;
                m_padding += 8;
                continue;
            }
            int byte = NextByte(cursor);
            if (byte == 0xFF) {
                int next;
                do {
                    next = NextByte(cursor);
                } while (next == 0xFF);
                if (next != 0) {
                    m_marker = next;
                    continue;
                }
            } else if (byte < 0) {
                m_marker = -1;
                continue;
            }
            cursor.bits |= static_cast<std::uint64_t>(byte) << (56 - cursor.count);
            cursor.count += 8;
        }
        return cursor;
    }

    // -1 when the source has nothing more.
    int NextByte(Cursor& cursor) {
        if (cursor.next == m_end) {
            m_info.src->next_input_byte = cursor.next;
            m_info.src->bytes_in_buffer = 0;
            if (!m_info.src->fill_input_buffer(&m_info) || m_info.src->bytes_in_buffer == 0) {
                m_failed = true;
                return -1;
            }
            cursor.next = m_info.src->next_input_byte;
            m_end = cursor.next + m_info.src->bytes_in_buffer;
        }
        return *cursor.next++;
    }

    jpeg_decompress_struct& m_info;
    const JOCTET* m_end;
    int m_padding = 0;  // of the window's count, the zero bits past the data
    int m_marker = 0;   // the code of the marker that ended the data, once read
    bool m_failed = false;
};

// The entry of a code the lookup holds no value for: the lookup's own symbol entry, or the
// table's for a code longer than the lookup; 0 when there is no code.
KORVEL_INLINE std::uint32_t SymbolEntry(const Cursor& cursor, const JpegHuffmanTable& table,
                                        std::uint32_t entry) {
    return (entry & 0xFF) != 0 ? entry : table.LongEntry(cursor.bits);
}

// The value of `size` extra bits, which it takes.
KORVEL_INLINE std::int32_t TakeExtra(Cursor& cursor, unsigned size) {
    const auto bits = static_cast<std::uint32_t>(cursor.bits >> (64 - size));
    Take(cursor, size);
    return JpegHuffmanTable::Extend(bits, size);
}

KORVEL_INLINE bool IsValue(std::uint32_t entry) {
    return __builtin_expect((entry & JpegHuffmanTable::kSymbol) == 0, 1);
}

// An AC value entry's coefficient into `block` at the stream's place `k`, which moves past it.
// A run of sixteen zeros and the end of the block write a zero where one already is.
KORVEL_INLINE void PutValue(Cursor& cursor, std::uint32_t entry, JCOEF* block, unsigned& k) {
    k += (entry >> 8) & 0x7F;
    block[kNatural[k]] = static_cast<JCOEF>(static_cast<std::int32_t>(entry) >> 16);
    ++k;
    Take(cursor, entry & 0xFF);
}

// One block's coefficients into `block`, whose coefficients are zero; `last` is the
// component's DC value before it. False when a code is not in its table or the DC value
// leaves 16 bits.
KORVEL_INLINE bool DecodeBlock(Cursor& cursor, EntropyBytes& bytes, const JpegHuffmanTable& dc,
                               const JpegHuffmanTable& ac, int& last, JCOEF* block) {
    bytes.Fill(cursor);
    std::uint32_t entry = dc.Entry(cursor.bits);
    if (!IsValue(entry)) {
        entry = SymbolEntry(cursor, dc, entry);
        if (entry == 0) {
            return false;
        }
    }
    if (IsValue(entry)) {
        last += static_cast<std::int32_t>(entry) >> 16;
        Take(cursor, entry & 0xFF);
    } else {
        Take(cursor, entry & 0xFF);
        last += TakeExtra(cursor, entry >> 16);
    }
    if (last < INT16_MIN || last > INT16_MAX) {
        return false;
    }
    block[0] = static_cast<JCOEF>(last);
    for (unsigned k = 1; k < DCTSIZE2;) {
        bytes.Fill(cursor);
        entry = ac.Entry(cursor.bits);
        if (IsValue(entry)) {
            PutValue(cursor, entry, block, k);
            if (k >= DCTSIZE2) {
                break;
            }
            // A value takes no more bits than the lookup, and a fill leaves two lookups' worth.
            entry = ac.Entry(cursor.bits);
            if (IsValue(entry)) {
                PutValue(cursor, entry, block, k);
                continue;
            }
            bytes.Fill(cursor);
        }
        entry = SymbolEntry(cursor, ac, entry);
        if (entry == 0) {
            return false;
        }
        if (IsValue(entry)) {
            PutValue(cursor, entry, block, k);
            continue;
        }
        Take(cursor, entry & 0xFF);
        const unsigned symbol = entry >> 16;
        k += symbol >> 4;
        block[kNatural[k]] = static_cast<JCOEF>(TakeExtra(cursor, symbol & 15));
        ++k;
    }
    return true;
}

JDIMENSION RoundUp(JDIMENSION value, JDIMENSION multiple) {
    return (value + multiple - 1) / multiple * multiple;
}

}  // namespace

bool JpegScanDecode::Prepare(jpeg_decompress_struct& info) {
    const bool lone = info.comps_in_scan == 1;
    if (info.progressive_mode || info.arith_code || info.data_precision != 8 ||
        info.comps_in_scan != info.num_components || info.Ss != 0 || info.Se != DCTSIZE2 - 1 ||
        info.Ah != 0 || info.Al != 0) {
        return false;
    }
    int blocks = 0;
    auto tables = std::make_unique<Tables>();
    for (int s = 0; s < info.comps_in_scan; ++s) {
        const jpeg_component_info& component = *info.cur_comp_info[s];
        if (lone && (component.h_samp_factor != 1 || component.v_samp_factor != 1)) {
            return false;
        }
        // Each component once: a scan naming one twice would leave another's rows unwritten.
        for (int earlier = 0; earlier < s; ++earlier) {
            if (info.cur_comp_info[earlier] == &component) {
                return false;
            }
        }
        blocks += component.h_samp_factor * component.v_samp_factor;
        const int dc = component.dc_tbl_no;
        const int ac = component.ac_tbl_no;
        const int steps = component.quant_tbl_no;
        if (dc < 0 || dc >= NUM_HUFF_TBLS || ac < 0 || ac >= NUM_HUFF_TBLS || steps < 0 ||
            steps >= NUM_QUANT_TBLS || !info.dc_huff_tbl_ptrs[dc] || !info.ac_huff_tbl_ptrs[ac] ||
            !info.quant_tbl_ptrs[steps] ||
            !tables->dc[static_cast<std::size_t>(dc)].Build(*info.dc_huff_tbl_ptrs[dc], true) ||
            !tables->ac[static_cast<std::size_t>(ac)].Build(*info.ac_huff_tbl_ptrs[ac], false)) {
            return false;
        }
    }
    if (blocks > kMostBlocks) {
        return false;
    }
    for (int c = 0; c < info.num_components; ++c) {
        jpeg_component_info& component = info.comp_info[c];
        m_steps[static_cast<std::size_t>(c)] = *info.quant_tbl_ptrs[component.quant_tbl_no];
        component.quant_table = &m_steps[static_cast<std::size_t>(c)];
    }
    m_info = &info;
    m_tables = std::move(tables);
    return true;
}

bool JpegScanDecode::Decode(CoefficientRing& ring) {
    jpeg_decompress_struct& info = *m_info;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        const auto across = static_cast<JDIMENSION>(component.h_samp_factor);
        const auto down = static_cast<JDIMENSION>(component.v_samp_factor);
        ring.AddRing(RoundUp(component.width_in_blocks, across),
                     RoundUp(component.height_in_blocks, down), down);
    }
    struct Place {
        int component;  // of the scan
        JDIMENSION down;
        JDIMENSION across;
        JDIMENSION wide;  // the component's blocks across an MCU
        const JpegHuffmanTable* dc;
        const JpegHuffmanTable* ac;
    };
    Place places[kMostBlocks];
    int blocks = 0;
    for (int s = 0; s < info.comps_in_scan; ++s) {
        const jpeg_component_info& component = *info.cur_comp_info[s];
        for (int y = 0; y < component.v_samp_factor; ++y) {
            for (int x = 0; x < component.h_samp_factor; ++x) {
                places[blocks++] = {s,
                                    static_cast<JDIMENSION>(y),
                                    static_cast<JDIMENSION>(x),
                                    static_cast<JDIMENSION>(component.h_samp_factor),
                                    &m_tables->dc[static_cast<std::size_t>(component.dc_tbl_no)],
                                    &m_tables->ac[static_cast<std::size_t>(component.ac_tbl_no)]};
            }
        }
    }
    const JDIMENSION columns = (info.image_width + info.max_h_samp_factor * DCTSIZE - 1) /
                               (info.max_h_samp_factor * DCTSIZE);
    Cursor cursor;
    EntropyBytes bytes(info, cursor);
    int last[MAX_COMPS_IN_SCAN] = {};
    JBLOCKARRAY rows[MAX_COMPS_IN_SCAN] = {};
    unsigned untilRestart = info.restart_interval;
    int nextRestart = 0;
    for (JDIMENSION row = 0; row < info.total_iMCU_rows; ++row) {
        for (int s = 0; s < info.comps_in_scan; ++s) {
            const jpeg_component_info& component = *info.cur_comp_info[s];
            const auto down = static_cast<JDIMENSION>(component.v_samp_factor);
            rows[s] = ring.RowsToWrite(component.component_index, row * down, down);
            if (!rows[s]) {
                return false;
            }
        }
        for (JDIMENSION column = 0; column < columns; ++column) {
            if (info.restart_interval != 0) {
                if (untilRestart == 0) {
                    if (bytes.EndSegment(cursor) != jpeg_marker::kFirstRestart + nextRestart) {
                        return false;
                    }
                    nextRestart = (nextRestart + 1) & 7;
                    std::memset(last, 0, sizeof last);
                    untilRestart = info.restart_interval;
                }
                --untilRestart;
            }
            for (int b = 0; b < blocks; ++b) {
                const Place& place = places[b];
                const int s = place.component;
                const JDIMENSION across = column * place.wide + place.across;
                if (!DecodeBlock(cursor, bytes, *place.dc, *place.ac, last[s],
                                 rows[s][place.down][across])) {
                    return false;
                }
            }
        }
        if (!bytes.Clean(cursor)) {
            return false;
        }
    }
    const bool ended = bytes.EndSegment(cursor) == jpeg_marker::kEndOfImage;
    bytes.Give(cursor);
    return ended;
}
