#include "display/FramePlacement.h"

#include "pixels/TargetWindow.h"

#include <cmath>

namespace {

// The scaled position of the view's pixel middle `at` in one direction; `before` is how much of
// the canvas lies before a centred picture (the rows below it are counted from the bottom, so the
// larger half lies above).
double ScaledPosition(int at, std::uint32_t scaled, std::uint32_t canvas, std::uint32_t before) {
    const double middle = at + 0.5;
    return scaled > canvas ? middle : middle - before;
}

}  // namespace

PicturePoint PointUnder(const ShownFrame& frame, int x, int y) {
    const std::uint32_t spareWidth =
        frame.canvasWidth > frame.scaledWidth ? frame.canvasWidth - frame.scaledWidth : 0;
    const std::uint32_t spareHeight =
        frame.canvasHeight > frame.scaledHeight ? frame.canvasHeight - frame.scaledHeight : 0;
    return {
        ScaledPosition(x, frame.scaledWidth, frame.canvasWidth, spareWidth / 2) / frame.scaledWidth,
        ScaledPosition(y, frame.scaledHeight, frame.canvasHeight, spareHeight - spareHeight / 2) /
            frame.scaledHeight};
}

std::uint32_t WindowStartFor(double point, int at, std::uint32_t scaled, std::uint32_t canvas) {
    if (scaled <= canvas) {
        return 0;
    }
    const double start = std::floor(point * scaled - at);
    const double last = LastScrollPosition(scaled, canvas);
    if (!(start > 0)) {
        return 0;
    }
    return static_cast<std::uint32_t>(start < last ? start : last);
}
