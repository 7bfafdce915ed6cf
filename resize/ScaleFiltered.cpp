#include "resize/Resize.h"

#include "platform/thread/MessageBox.h"

#include <memory>

namespace {

// The one exception the entry raises, and catches, on the 16-bit branch.
constexpr int kScaleFailed = 1;

bool Refused(FIBITMAP* source) {
    return FreeImage_GetBPP(source) == 4 || FreeImage_GetColorType(source) == FIC_PALETTE;
}

// A 16-bit picture is filtered from a 24-bit copy and written back in its own pixel format,
// so that the canvas's depth and the written pixels agree.
int ScaleSixteenBits(const CFilteredScaler& scaler, FIBITMAP* source, int scaledWidth,
                     int scaledHeight, int canvasDepth, int canvasWidth, int canvasHeight,
                     BYTE* canvasBits) {
    const CanvasMasks masks{FreeImage_GetRedMask(source), FreeImage_GetGreenMask(source),
                            FreeImage_GetBlueMask(source)};
    FIBITMAP* copy = nullptr;
    try {
        copy = FreeImage_ConvertTo24Bits(source);
        if (!copy) {
            throw kScaleFailed;
        }
        if (scaler.Scale(copy, scaledWidth, scaledHeight, canvasDepth, canvasWidth, canvasHeight,
                         canvasBits, masks) != 1) {
            throw kScaleFailed;
        }
        FreeImage_Unload(copy);
        return 1;
    } catch (int) {
        if (copy) {
            FreeImage_Unload(copy);
        }
        return 0;
    }
}

}  // namespace

int ScaleFiltered(FIBITMAP* source, int scaledWidth, int scaledHeight, unsigned kernelType,
                  int canvasDepth, int canvasWidth, int canvasHeight, BYTE* canvasBits) {
    if (!source || scaledWidth <= 0 || scaledHeight <= 0) {
        return 0;
    }
    const std::unique_ptr<CResampleKernel> kernel(
        kernelType <= KERNEL_QUADRATIC ? CreateResampleKernel(static_cast<int>(kernelType))
                                       : nullptr);
    if (!kernel) {
        return 0;
    }
    const CFilteredScaler scaler(kernel.get());
    if (Refused(source)) {
        AfxMessageBox("4-bit images or color map indexed images are currently not supported",
                      MB_OK);
        return 0;
    }
    if (FreeImage_GetBPP(source) == 16 && FreeImage_GetImageType(source) == FIT_BITMAP) {
        return ScaleSixteenBits(scaler, source, scaledWidth, scaledHeight, canvasDepth, canvasWidth,
                                canvasHeight, canvasBits);
    }
    return scaler.Scale(source, scaledWidth, scaledHeight, canvasDepth, canvasWidth, canvasHeight,
                        canvasBits);
}
