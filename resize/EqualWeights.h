// Spans whose taps all weigh the same, as the box kernel makes them: n taps of one weight w,
// which the table's normalisation leaves within a few units in the last place of 1 / n. Their
// double sum w*v1 + ... + w*vn of n bytes, rounded by ByteFromSum, is the byte of the integer
// sum s of the bytes, floor(s / n + 1/2), so passes over such spans need no floating point:
// - n odd, up to 256, and |n w - 1| <= 2^-30: the double sum strays from s / n by less than
//   255 * 2^-30 plus the rounding of its products and additions, (n + 2) * 255 * 2^-52, under
//   3e-7 in all, while s / n lies at least 1 / 2n (1/512) from every half;
// - n a power of two up to 256 and w exactly 1 / n: every product and partial sum is exact.
// An even n of another kind can put s / n on a half, where only the double sum decides; such
// spans keep the double passes.
#pragma once

#include <FreeImage.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "resize/BitmapLines.h"
#include "resize/CanvasTarget.h"
#include "resize/Resize.h"

// The source index of a span's first tap, and its tap count.
struct EqualSpan {
    int first;
    int taps;
};

// The spans of destination samples [from, from + count) when every one of them is as above;
// empty otherwise. Throws std::bad_alloc.
std::vector<EqualSpan> FindEqualSpans(const CContributionTable& table, std::uint32_t from,
                                      std::uint32_t count);

// Where a pass reads: the lines, each starting at source pixel `firstColumn` and `width` pixels
// long, of `pixelBytes` bytes a pixel.
struct EqualSource {
    Lines lines;
    std::uint32_t firstColumn;
    std::uint32_t width;
    std::uint32_t pixelBytes;
};

// The row pass over the table's spans for destination columns [left, left + target.width): line
// y into row y of the target. Returns false, having written nothing, where it does not apply:
// spans that are not all equal, pixels other than 1 or 3 bytes or other than the target's, or
// tap counts whose common multiple is too large. Throws std::bad_alloc.
bool FilterEqualAcross(const EqualSource& source, const CContributionTable& table,
                       std::uint32_t left, const CanvasTarget& target);

// The column pass over the table's spans for destination lines [bottom, bottom +
// target.height): row y of the target from the lines of its span, counted from source line
// sourceBottom. Returns false, having written nothing, where the spans are not all equal or the
// target's pixels are not the source's. Throws std::bad_alloc.
bool FilterEqualDown(const EqualSource& source, const CContributionTable& table,
                     std::uint32_t bottom, std::uint32_t sourceBottom, const CanvasTarget& target);
