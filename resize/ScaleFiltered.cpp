/*
 * Takes a scaling request to the canvas through the resampling kernel chosen by number. The
 * integer overload only screens and clamps sizes, then passes a request to the other one, which
 * checks kernel, pixel format and canvas target in that order before any pixel is filtered. A
 * failed check returns 0; otherwise the scaler decides the result, directly or by way of a 24-bit
 * copy.
 */
#include "resize/Resize.h"

#include "resize/CanvasTarget.h"

#include "platform/thread/MessageBox.h"

#include <algorithm>
#include <memory>

namespace {

// The one exception the entry raises, and catches, on the 16-bit branch.
constexpr int kScaleFailed = 1;

// The depth test stands on its own because a 4-bit picture with a grey ramp reports
// FIC_MINISBLACK; an 8-bit grey ramp does too, and passes.
bool Refused(FIBITMAP* source) {
    return FreeImage_GetBPP(source) == 4 || FreeImage_GetColorType(source) == FIC_PALETTE;
}

// A 16-bit picture is filtered from a 24-bit copy and written back in its own pixel format,
// so that the canvas's depth and the written pixels agree.
int ScaleSixteenBits(const CFilteredScaler& scaler, FIBITMAP* source, std::uint32_t scaledWidth,
                     std::uint32_t scaledHeight, const CanvasTarget& target) {
    // Declared outside the try so that the handler can still free it.
    FIBITMAP* copy = nullptr;
    try {
        copy = FreeImage_ConvertTo24Bits(source);
        if (!copy) {
            throw kScaleFailed;
        }
        if (scaler.ScaleInto(copy, scaledWidth, scaledHeight, target) != 1) {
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
    if (scaledWidth <= 0 || scaledHeight <= 0) {
        return 0;
    }
    // A canvas side below one pixel holds nothing to draw.
    const auto side = [](int size) { return static_cast<std::uint32_t>(std::max(size, 0)); };
    return ScaleFiltered(FrameRequest(source, side(scaledWidth), side(scaledHeight),
                                      side(canvasWidth), side(canvasHeight), canvasBits, nullptr),
                         kernelType, canvasDepth);
}

int ScaleFiltered(const ScaleRequest& request, unsigned kernelType, int canvasDepth) {
    FIBITMAP* source = request.source;
    if (!source || request.scaledWidth == 0 || request.scaledHeight == 0) {
        return 0;
    }
    // Declared before the scaler, which is given only the raw pointer, so that the kernel is
    // destroyed after it.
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
    // Read from the picture itself: the 24-bit copy made later no longer has the 16-bit layout.
    const CanvasMasks masks{FreeImage_GetRedMask(source), FreeImage_GetGreenMask(source),
                            FreeImage_GetBlueMask(source)};
    const auto target = PlaceTarget(request, canvasDepth, masks);
    if (!target) {
        return 0;
    }
    // Depth alone does not decide: a FIT_UINT16 picture also has 16 bits a pixel, but as one grey
    // sample.
    if (FreeImage_GetBPP(source) == 16 && FreeImage_GetImageType(source) == FIT_BITMAP) {
        return ScaleSixteenBits(scaler, source, request.scaledWidth, request.scaledHeight, *target);
    }
    return scaler.ScaleInto(source, request.scaledWidth, request.scaledHeight, *target);
}
