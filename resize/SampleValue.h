// How a filtered sum becomes a byte, and how a 1-bit pixel counts.
#pragma once

#include <FreeImage.h>

#include <cstdint>

// Rounded half up by truncation after adding 0.5; negative lobes and overshoot are cut off.
// Compared in double before the cast, so that no sum can overflow the conversion.
inline BYTE ByteFromSum(double sum) {
    const double rounded = sum + 0.5;
    if (rounded < 1.0) {
        return 0;
    }
    return rounded >= 255.0 ? 255 : static_cast<BYTE>(rounded);
}

// A 1-bit sum is a fraction of white.
inline BYTE ByteFromBitSum(double sum) {
    return ByteFromSum(sum * 255);
}

// Bit 7 - (x mod 8) of byte x / 8; a MINISWHITE picture counts its clear bits.
inline int BitCount(const BYTE* line, std::uint32_t x, bool minIsWhite) {
    const int set = (line[x >> 3] >> (7 - (x & 7))) & 1;
    return minIsWhite ? 1 - set : set;
}
