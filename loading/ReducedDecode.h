// A reduced decode: a JPEG decoded at a half, a quarter or an eighth of its size through
// libjpeg's scaled decoding, shown while the exact decode still runs. Most of a JPEG's decode is
// its entropy decoding, which a reduced decode does in full, so it is worth its processor time
// only where the reduced picture still covers the view at about one picture pixel a screen pixel.
#pragma once

#include <cstdint>

// A reduced decode runs beside the exact one while the program starts. On fewer processors than
// this it takes the exact decode's time, and the exact frame comes later than it would alone
// (a 6000 x 4000 JPEG in a 1920 x 1080 view: 20 to 30 ms later with 2 to 4, no later with 6
// and 8): there the exact frame is shown first.
constexpr unsigned kLeastProcessorsForReducedDecode = 6;

// The view a reduced decode is made for; empty for a decode at the picture's own size.
struct ReducedView {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool Empty() const { return width == 0 || height == 0; }
    bool operator==(const ReducedView&) const = default;
};

// The longest side to ask FreeImage's JPEG loader for (its size hint, the upper 16 bits of the
// load flags) so that it picks the largest reduction whose longest side is still at least 7/8 of
// the longest side of the picture's fit into the view: the window's own bars take about that of
// a screen. 0 when no reduction covers that, the picture being about the view's size or smaller.
std::uint32_t ReducedDecodeSide(std::uint32_t width, std::uint32_t height, ReducedView view);
