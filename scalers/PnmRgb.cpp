// Rescale mode PNM for every picture whose canvas is not 8-bit. The scheme merges blue, green
// and red bytes, so it draws 24-bit and 32-bit pictures, whose scan lines already hold the
// values in the layout the passes read (pixel k at byte k * bytes per pixel); the fourth byte
// of a 32-bit canvas pixel keeps the background. 4-bit and 16-bit pixels hold no such bytes:
// they are refused before anything is read or written.

#include "scalers/PnmPass.h"
#include "scalers/Scalers.h"

int ScalePnmRgb(FIBITMAP* source, std::uint32_t scaledWidth, std::uint32_t scaledHeight,
                std::uint32_t canvasWidth, std::uint32_t canvasHeight, BYTE* canvasBits) {
    const unsigned depth = FreeImage_GetBPP(source);
    if (depth != 24 && depth != 32) {
        return 0;
    }
    const std::uint32_t pixelBytes = depth / 8;
    const PnmFormat format{
        3, pixelBytes, depth, pixelBytes,
        [](const BYTE* scanLine, std::uint32_t, std::uint32_t) { return scanLine; }};
    return ScalePnmWindow(source, scaledWidth, scaledHeight, canvasWidth, canvasHeight, canvasBits,
                          format);
}

// Fewer than three bytes a pixel would read and write past the pixels: nothing is drawn.
void ScaleRowPnmRgb(const BYTE* sourceRow, BYTE* destination, std::uint32_t sourceCount,
                    std::uint32_t destinationCount, std::uint32_t horizontalScale,
                    std::uint32_t bytesPerPixel) {
    if (bytesPerPixel < 3) {
        return;
    }
    PnmRowPass(sourceCount, destinationCount, horizontalScale, 0, destinationCount)
        .Run<3>(sourceRow, bytesPerPixel, destination);
}
