// Which picture point a view point shows, and where the next frame's window starts so that a
// picture point stays where it is: under the cursor for a wheel step, at the middle of the view
// for a key, a mode or a new window size.
#pragma once

#include <cstdint>

// A point of the scaled picture as fractions of its width and height, from its left and its
// top edge: the same point of the picture at every zoom.
struct PicturePoint {
    double x = 0.5;
    double y = 0.5;
};

// The frame that the view shows.
struct ShownFrame {
    std::uint32_t scaledWidth = 1;
    std::uint32_t scaledHeight = 1;
    std::uint32_t canvasWidth = 1;
    std::uint32_t canvasHeight = 1;
};

// The picture point at the middle of the view's pixel at logical (x, y): a scaled column and
// row where the picture is larger than the canvas; a view column and row, the picture centred,
// where it fits.
PicturePoint PointUnder(const ShownFrame& frame, int x, int y);

// The start of the next frame's window in one direction: the scaled position that puts
// `point` (a fraction of `scaled`) at the middle of the view's pixel `at`, kept within the
// view's scroll range; 0 where the picture fits the canvas.
std::uint32_t WindowStartFor(double point, int at, std::uint32_t scaled, std::uint32_t canvas);
