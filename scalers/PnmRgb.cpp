// Rescale mode PNM for every picture whose canvas is not 8-bit. The scheme merges blue, green
// and red bytes, so it draws 24-bit and 32-bit pictures, whose scan lines already hold the
// values in the layout the passes read (pixel k at byte k * bytes per pixel); the fourth byte
// of a 32-bit canvas pixel keeps the background. 4-bit and 16-bit pixels hold no such bytes:
// they are refused before anything is read or written.

#include "scalers/PnmPass.h"
#include "scalers/Scalers.h"

int ScalePnmRgb(const ScaleRequest& request) {
    const unsigned depth = FreeImage_GetBPP(request.source);
    if (depth != 24 && depth != 32) {
        return 0;
    }
    const PnmFormat format{
        depth, [](const BYTE* scanLine, std::uint32_t, std::uint32_t) { return scanLine; }};
    return depth == 24 ? ScalePnmWindow<3, 3>(request, format)
                       : ScalePnmWindow<3, 4>(request, format);
}

// Only 24-bit and 32-bit pixels start with blue, green and red bytes; the 0 and 2 bytes a
// pixel of 4-bit and 16-bit rows would read and write past their pixels: nothing is drawn.
void ScaleRowPnmRgb(const BYTE* sourceRow, BYTE* destination, std::uint32_t sourceCount,
                    std::uint32_t destinationCount, std::uint32_t horizontalScale,
                    std::uint32_t bytesPerPixel) {
    const PnmHorizontalPass pass(sourceCount, destinationCount, horizontalScale, 0,
                                 destinationCount);
    if (bytesPerPixel == 3) {
        pass.Run<3, 3>(sourceRow, destination);
    } else if (bytesPerPixel == 4) {
        pass.Run<3, 4>(sourceRow, destination);
    }
}
