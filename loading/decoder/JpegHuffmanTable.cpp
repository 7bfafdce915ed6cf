#include "loading/decoder/JpegHuffmanTable.h"

namespace {

constexpr unsigned kLongestCode = 16;

std::uint32_t ValueEntry(unsigned bits, unsigned run, std::int32_t value) {
    return bits | run << 8 | static_cast<std::uint32_t>(value) << 16;
}

std::uint32_t SymbolEntry(unsigned length, unsigned symbol) {
    return length | JpegHuffmanTable::kSymbol | symbol << 16;
}

// The entry of a symbol whose code of `length` bits leaves `free` bits of the lookup after it,
// `rest` being those bits.
std::uint32_t EntryOf(unsigned symbol, bool dc, unsigned length, unsigned free,
                      std::uint32_t rest) {
    const unsigned run = dc ? 0 : symbol >> 4;
    const unsigned size = dc ? symbol : symbol & 15;
    if (size == 0) {
        // An AC size of zero ends the block, but after a run of 15, where it is a sixteenth zero.
        const bool ends = !dc && run != 15;
        return ValueEntry(length, ends ? JpegHuffmanTable::kEndRun : run, 0);
    }
    if (size > free) {
        return SymbolEntry(length, symbol);
    }
    return ValueEntry(length + size, run, JpegHuffmanTable::Extend(rest >> (free - size), size));
}

}  // namespace

bool JpegHuffmanTable::Build(const JHUFF_TBL& table, bool dc) {
    unsigned symbols = 0;
    for (unsigned length = 1; length <= kLongestCode; ++length) {
        symbols += table.bits[length];
    }
    // No symbol at all is a table libjpeg keeps until a code is read: left to it.
    if (symbols == 0 || symbols > m_symbols.size()) {
        return false;
    }
    m_dc = dc;
    m_lookup.fill(kSymbol);
    std::int32_t code = 0;
    unsigned index = 0;
    for (unsigned length = 1; length <= kLongestCode; ++length) {
        const unsigned count = table.bits[length];
        m_symbolOffset[length] = static_cast<std::int32_t>(index) - code;
        for (unsigned i = 0; i < count; ++i, ++index, ++code) {
            const unsigned symbol = table.huffval[index];
            // A code past its length fails libjpeg's check below too.
            if ((dc && symbol > 15) || code >= (std::int32_t{1} << length)) {
                return false;
            }
            m_symbols[index] = static_cast<std::uint8_t>(symbol);
            if (length > kLookupBits) {
                continue;
            }
            const unsigned free = kLookupBits - length;
            const auto first = static_cast<std::uint32_t>(code) << free;
            for (std::uint32_t rest = 0; rest < (1u << free); ++rest) {
                m_lookup[first | rest] = EntryOf(symbol, dc, length, free, rest);
            }
        }
        m_largestCode[length] = count > 0 ? code - 1 : -1;
        // libjpeg refuses a code that does not fit its length, which an all-ones code of any
        // length from the first used to the last used makes the next one do.
        const bool checked = index > 0 && (index < symbols || count > 0);
        if (checked && code >= (std::int32_t{1} << length)) {
            return false;
        }
        code <<= 1;
    }
    return true;
}

std::uint32_t JpegHuffmanTable::LongEntry(std::uint64_t bits) const {
    for (unsigned length = kLookupBits + 1; length <= kLongestCode; ++length) {
        const auto code = static_cast<std::int32_t>(bits >> (64 - length));
        if (code <= m_largestCode[length]) {
            // No bit of the lookup is left for extra bits: a value of size 0 is a value entry.
            return EntryOf(m_symbols[static_cast<std::size_t>(code + m_symbolOffset[length])], m_dc,
                           length, 0, 0);
        }
    }
    return 0;
}
