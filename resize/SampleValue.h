// How a filtered sum becomes a byte, and how a 1-bit pixel counts.
#pragma once

#include "pixels/MonochromeBits.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstdint>

// Rounded half up by truncation after adding 0.5; negative lobes and overshoot are cut off.
// Limited in double before the cast, so that no sum can overflow the conversion; truncating
// anything in 0..1 gives 0 as truncating a negative sum would.
inline BYTE ByteFromSum(double sum) {
    const double rounded = std::min(std::max(sum + 0.5, 0.0), 255.0);
    return static_cast<BYTE>(static_cast<int>(rounded));
}

// A 1-bit sum is a fraction of white.
inline BYTE ByteFromBitSum(double sum) {
    return ByteFromSum(sum * 255);
}

// 1 for a lit pixel (MonochromeBits.h); a MINISWHITE picture counts its clear bits.
inline int BitCount(const BYTE* line, std::uint32_t x, bool minIsWhite) {
    const int set = static_cast<int>(MonochromeBit(line, x));
    return minIsWhite ? 1 - set : set;
}
