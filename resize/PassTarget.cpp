// What both passes share: the bytes a filtered pixel has, where a bitmap pass writes, and the
// copy that stands for a pass whose direction keeps its length.
#include "resize/Passes.h"

#include "pixels/MonochromeBits.h"
#include "resize/SampleValue.h"

#include <cstring>

namespace {

// Pixel bytes without the line padding: 300 bytes over 100 pixels give 3. A 1-bit line would
// truncate to 0 (13 / 100), so both callers deal with that depth first.
std::uint32_t BytesPerPixel(FIBITMAP* bitmap) {
    return FreeImage_GetLine(bitmap) / FreeImage_GetWidth(bitmap);
}

}  // namespace

bool MinIsWhite(FIBITMAP* bitmap) {
    return WhiteIsZero(bitmap);
}

std::uint32_t StoredBytes(FIBITMAP* source, const CanvasTarget& target) {
    switch (FreeImage_GetBPP(source)) {
        case 1:
            return target.pixelBytes == 1 ? 1 : 0;
        case 8:
        case 24:
        case 32:
            return target.Takes(BytesPerPixel(source)) ? BytesPerPixel(source) : 0;
        default:
            return 0;
    }
}

CanvasTarget BitmapTarget(FIBITMAP* destination, const PassWindow& window) {
    CanvasTarget target;
    // The destination holds just the window, so writing starts at its first pixel; window.left and
    // window.bottom are not added.
    target.origin = FreeImage_GetBits(destination);
    target.stride = FreeImage_GetPitch(destination);
    target.pixelBytes = FreeImage_GetBPP(destination) / 8;
    target.width = window.width;
    target.height = window.height;
    return target;
}

void CopyWindow(FIBITMAP* source, const PassWindow& window, std::uint32_t column,
                std::uint32_t line, FIBITMAP* destination) {
    const unsigned bpp = FreeImage_GetBPP(source);
    // A destination of another depth is left untouched, and the passes that call this still return
    // 1.
    if (FreeImage_GetBPP(destination) != (bpp == 1 ? 8 : bpp)) {
        return;
    }
    const Lines in(source, line);
    const Lines out(destination);
    if (bpp == 1) {
        const bool minIsWhite = MinIsWhite(source);
        for (std::uint32_t y = 0; y < window.height; ++y) {
            for (std::uint32_t x = 0; x < window.width; ++x) {
                // The bit is indexed from the line's start, so a window may begin in the middle of
                // a byte.
                out[y][x] = BitCount(in[y], column + x, minIsWhite) ? 255 : 0;
            }
        }
        return;
    }
    const bool wholeLines = column == 0 && window.width == FreeImage_GetWidth(source) &&
                            window.width == FreeImage_GetWidth(destination);
    if (wholeLines) {
        // One block, padding included. It counts on both bitmaps having the same pitch, which
        // FreeImage's line alignment gives for equal width and depth.
        std::memcpy(out.bits, in.bits, static_cast<std::size_t>(out.pitch) * window.height);
        return;
    }
    const std::uint32_t bytes = BytesPerPixel(source);
    for (std::uint32_t y = 0; y < window.height; ++y) {
        // Copies the window's pixels alone: column 10 of a 24-bit source starts 30 bytes into its
        // line.
        std::memcpy(out[y], in[y] + static_cast<std::size_t>(column) * bytes,
                    static_cast<std::size_t>(window.width) * bytes);
    }
}
