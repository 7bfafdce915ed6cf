// Rescale mode PNM for pictures with an 8-bit canvas (1-bit and 8-bit sources): each channel
// value is the grey level that the canvas palette gives the source pixel.

#include <vector>

#include "scalers/GreyLevels.h"
#include "scalers/PnmPass.h"
#include "scalers/Scalers.h"

int ScalePnm8(const ScaleRequest& request) {
    FIBITMAP* source = request.source;
    const unsigned depth = FreeImage_GetBPP(source);
    if (depth != 1 && depth != 8) {
        return 0;
    }
    const GreyLevels grey(source, request.targetPalette);
    std::vector<BYTE> levels;
    const PnmFormat format{
        8, [&](const BYTE* scanLine, std::uint32_t begin, std::uint32_t end) -> const BYTE* {
            levels.resize(end);
            grey.ReadRow(scanLine, begin, end, levels.data());
            return levels.data();
        }};
    return ScalePnmWindow<1, 1>(request, format);
}

void ScaleRowPnm8(const BYTE* sourceRow, BYTE* destination, std::uint32_t sourceCount,
                  std::uint32_t destinationCount, std::uint32_t horizontalScale) {
    PnmHorizontalPass(sourceCount, destinationCount, horizontalScale, 0, destinationCount)
        .Run<1, 1>(sourceRow, destination);
}
