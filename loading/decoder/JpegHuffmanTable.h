// A JPEG Huffman table made ready for decoding.
//
// A table lists how many codes each length from 1 to 16 bits has and their symbols in order;
// the codes themselves are canonical (the standard's annex C): each length's codes count up
// from the last code of the length before, plus one, shifted left once. The decoder looks up
// the stream's next kLookupBits bits in one array. Where a code and the extra bits of its value
// fit in them together, as for most coefficients, the entry holds the value itself, extended to
// its sign, the run of zeros before it and the bits both take; so a coefficient costs one
// lookup, one store and one shift. The end of a block is such an entry too, a zero after a run
// long enough to end any block. Other codes are found as libjpeg finds them: the code of each
// length is compared with the largest of that length.
//
// The tables accepted are the ones libjpeg accepts: at most 256 symbols, no code of all ones,
// a DC symbol at most 15.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

// jpeglib.h needs the types of stdio.h before it.
#include <jpeglib.h>

class JpegHuffmanTable {
  public:
    static constexpr unsigned kLookupBits = 10;

    // A value entry: bits 0–7 the bits it takes, 8–14 the run of zeros before its value (64
    // for the end of the block), 16–31 the value as a signed 16-bit number. A symbol entry,
    // marked kSymbol, for a code whose value does not fit the lookup: bits 0–7 the code's length
    // (0 for a code longer than the lookup, or none), 16–23 its symbol.
    static constexpr std::uint32_t kSymbol = 1u << 15;
    static constexpr std::uint32_t kEndRun = 64;

    // Whether `table` is one libjpeg would decode with; a false leaves this unusable. A DC
    // table's symbols are sizes; an AC table's a run of zeros and a size, four bits each.
    bool Build(const JHUFF_TBL& table, bool dc);

    std::uint32_t Entry(std::uint64_t bits) const { return m_lookup[bits >> (64 - kLookupBits)]; }

    // The entry of the code at the top of `bits`, longer than the lookup, a value entry when
    // it has no extra bits; 0 when no code of at most 16 bits is there.
    std::uint32_t LongEntry(std::uint64_t bits) const;

    // The value of `size` extra bits `bits` (size at least 1), extended by the standard's
    // rule: a first bit of 0 marks a negative value, stored 2^size - 1 above it.
    static std::int32_t Extend(std::uint32_t bits, unsigned size) {
        return bits < (1u << (size - 1)) ? static_cast<std::int32_t>(bits) - (1 << size) + 1
                                         : static_cast<std::int32_t>(bits);
    }

  private:
    std::array<std::uint32_t, std::size_t{1} << kLookupBits> m_lookup{};
    std::array<std::int32_t, 18> m_largestCode{};  // by length; -1 for none
    std::array<std::int32_t, 18> m_symbolOffset{};
    std::array<std::uint8_t, 256> m_symbols{};
    bool m_dc = false;
};
