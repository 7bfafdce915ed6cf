// How a 1-bit picture's pixels are read: which bit is which pixel, and which bits are lit.
#pragma once

#include <FreeImage.h>

// FreeImage and DIB sections alike keep a row's leftmost pixel in the high bit of its first
// byte: pixel x is bit 7 - x mod 8 of byte x / 8. The index keeps its caller's type, so the
// scalers' loops keep their own arithmetic.
template <class Index>
constexpr unsigned MonochromeMask(Index x) {
    return 0x80u >> (x & 7);
}

template <class Index>
constexpr unsigned MonochromeBit(const BYTE* row, Index x) {
    return (row[x >> 3] >> (7 - (x & 7))) & 1u;
}

// A MINISWHITE picture's palette starts with white, so its clear bits are the lit ones.
inline bool WhiteIsZero(FIBITMAP* picture) {
    return FreeImage_GetColorType(picture) == FIC_MINISWHITE;
}

// Whether pixel x of a 1-bit row is lit, given the picture's WhiteIsZero.
template <class Index>
constexpr bool MonochromeLit(const BYTE* row, Index x, bool whiteIsZero) {
    return MonochromeBit(row, x) != static_cast<unsigned>(whiteIsZero);
}
