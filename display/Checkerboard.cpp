/*
 * Blends a drawn 24-bit target with a two-grey checkerboard, using an alpha plane scaled the same
 * way. The alpha goes through the mode's scaler into a temporary 8-bit plane, then both targets'
 * windows are walked in step and each pixel that is not opaque gains its square's share. The
 * colour target is not touched until the alpha has been drawn and the windows agree.
 */
#include "display/Checkerboard.h"

#include "display/RescaleModes.h"
#include "pixels/OutOfMemory.h"
#include "pixels/PixelLayout.h"
#include "pixels/TargetWindow.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr std::uint32_t kColourDepth = 24;
constexpr std::uint32_t kAlphaDepth = 8;

// What a square of `grey` adds under each transparency 255 - a: (255 - a) × grey / 255, rounded.
std::array<BYTE, 256> ShareOf(BYTE grey) {
    std::array<BYTE, 256> share{};
    for (unsigned transparency = 0; transparency < 256; ++transparency) {
        // Adding 127 before dividing by 255 rounds to the nearest: transparency 128 over grey 204
        // gives (26112 + 127) / 255 = 102.
        share[transparency] = static_cast<BYTE>((transparency * grey + 127) / 255);
    }
    return share;
}

// A premultiplied colour may pass its alpha by a rounding.
BYTE Over(BYTE colour, BYTE share) {
    // With alpha 254 and a colour rounded up to 255, a light square adds 1, and the sum of 256 is
    // held at 255 instead of wrapping to 0.
    const unsigned value = unsigned{colour} + share;
    return static_cast<BYTE>(value > 255 ? 255 : value);
}

}  // namespace

int CompositeOverCheckerboard(RescaleMode mode, float divisor, const ScaleRequest& request,
                              FIBITMAP* alpha, int left, int top) {
    const std::uint32_t width = request.TargetWidth();
    const std::uint32_t height = request.TargetHeight();
    const std::uint32_t alphaStride = RowStride(width, kAlphaDepth);
    std::array<RGBQUAD, 256> ramp{};
    for (unsigned i = 0; i < 256; ++i) {
        ramp[i].rgbRed = ramp[i].rgbGreen = ramp[i].rgbBlue = static_cast<BYTE>(i);
    }
    // A band draws and reads only its own rows of the alpha target: the others are left
    // unwritten, so that the bands of one frame do not each fill a whole plane.
    const std::size_t planeBytes = std::size_t{alphaStride} * height;
    std::unique_ptr<BYTE[]> coverage(new (std::nothrow) BYTE[planeBytes]);
    if (!coverage) {
        return 0;
    }
    // Rows count from the bottom, and zero bandRows means the whole target. With height 100,
    // bandBottom 80 and bandRows 30, the band is rows 80 to 99; the 64-bit sum cannot wrap before
    // it is clamped.
    const std::uint32_t firstRow = request.bandRows != 0 ? std::min(request.bandBottom, height) : 0;
    const std::uint32_t lastRow =
        request.bandRows != 0 ? static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                    std::uint64_t{request.bandBottom} + request.bandRows, height))
                              : height;
    // Starting opaque means that a pixel the scaler leaves unwritten is skipped by the blend.
    std::memset(coverage.get() + std::size_t{firstRow} * alphaStride, 255,
                std::size_t{lastRow - firstRow} * alphaStride);
    ScaleRequest alphaRequest = request;
    alphaRequest.source = alpha;
    alphaRequest.targetBits = coverage.get();
    alphaRequest.targetPalette = ramp.data();
    if (!ScaleInMode(mode, divisor, alphaRequest)) {
        return 0;
    }
    // The alpha plane lands by the mode's scaler's own rule, at its own depth.
    const Alignment alignment = FindRescaleMode(mode)->alignment;
    const auto colourWindow = PlaceTargetWindow(request, kColourDepth, alignment);
    const auto alphaWindow = PlaceTargetWindow(alphaRequest, kAlphaDepth, alignment);
    if (!colourWindow || !alphaWindow || colourWindow->Empty()) {
        return 1;
    }
    const TargetWindow& to = *colourWindow;
    const TargetWindow& from = *alphaWindow;
    if (from.columns != to.columns || from.rows != to.rows) {
        return 0;
    }
    // Built once, on the first call that gets here; the language makes that safe when several
    // bands arrive together.
    static const std::array<BYTE, 256> lightShare = ShareOf(kCheckerLight);
    static const std::array<BYTE, 256> darkShare = ShareOf(kCheckerDark);
    // The byte offset is split back into column and row: at a stride of 300, offset 912 is row 3,
    // column 4.
    const std::uint32_t firstColumn = static_cast<std::uint32_t>(to.offset % to.targetStride) / 3;
    const std::uint32_t bottomRow = static_cast<std::uint32_t>(to.offset / to.targetStride);
    for (std::uint32_t i = 0; i < to.rows; ++i) {
        BYTE* pixel = request.targetBits + to.offset + std::size_t{i} * to.targetStride;
        const BYTE* a = coverage.get() + from.offset + std::size_t{i} * from.targetStride;
        // Stored rows run upwards but the view's y runs down, so at height 100 stored row 3 lies
        // 96 below top.
        const int y = top + static_cast<int>(height - 1 - (bottomRow + i));
        for (std::uint32_t j = 0; j < to.columns; ++j, pixel += 3) {
            if (a[j] == 255) {
                continue;
            }
            const int x = left + static_cast<int>(firstColumn + j);
            const BYTE share =
                (CheckerAt(x, y) == kCheckerLight ? lightShare : darkShare)[255 - a[j]];
            pixel[0] = Over(pixel[0], share);
            pixel[1] = Over(pixel[1], share);
            pixel[2] = Over(pixel[2], share);
        }
    }
    return 1;
}
