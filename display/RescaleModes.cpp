#include "display/RescaleModes.h"

#include "resize/Resize.h"
#include "scalers/PixelLayout.h"
#include "scalers/Scalers.h"

namespace {

constexpr std::uint32_t kLowpassBlock = 3;
constexpr int kInterpolate = 1;

}  // namespace

int ScaleAreaLinear(int region, float divisor, FIBITMAP* source, std::uint32_t scaledWidth,
                    std::uint32_t scaledHeight, std::uint32_t canvasWidth,
                    std::uint32_t canvasHeight, BYTE* targetBits, RGBQUAD* targetPalette,
                    std::uint32_t regionWidth, std::uint32_t regionHeight, std::uint32_t regionLeft,
                    std::uint32_t regionTop) {
    if (static_cast<double>(divisor) > 1.0) {
        return ScaleAreaShrink(region, source, scaledWidth, scaledHeight, canvasWidth, canvasHeight,
                               targetBits, targetPalette, regionWidth, regionHeight, regionLeft,
                               regionTop);
    }
    return ScaleAreaEnlarge(region, source, scaledWidth, scaledHeight, canvasWidth, canvasHeight,
                            targetBits, targetPalette, kInterpolate, regionWidth, regionHeight,
                            regionLeft, regionTop);
}

int ScaleFrame(int mode, float divisor, FIBITMAP* source, const FrameLayout& layout,
               const Canvas& canvas) {
    const std::uint32_t sw = layout.scaledWidth;
    const std::uint32_t sh = layout.scaledHeight;
    const std::uint32_t cw = layout.canvasWidth;
    const std::uint32_t ch = layout.canvasHeight;
    BYTE* bits = canvas.bits;
    RGBQUAD* palette = canvas.palette;
    const std::uint32_t depth = CanvasDepth(FreeImage_GetBPP(source));
    switch (mode) {
        case 1:
            return ScaleAreaLinear(0, divisor, source, sw, sh, cw, ch, bits, palette, 0, 0, 0, 0);
        case 2:
            return ScaleAreaMap(0, source, sw, sh, cw, ch, bits, palette, 0, 0, 0, 0);
        case 3:
            return ScaleNearest(source, sw, sh, cw, ch, bits, palette);
        case 4:
            return ScaleLowpass(source, sw, sh, cw, ch, kLowpassBlock, bits, palette);
        case 5:
            return ScaleLinear(0, source, sw, sh, cw, ch, bits, palette, 0, 0, 0, 0);
        case 6:
            return ScaleNoFilter(0, source, sw, sh, cw, ch, bits, palette, 0, 0, 0, 0);
        case 7:
            return depth == 8 ? ScalePnm8(source, sw, sh, cw, ch, bits, palette)
                              : ScalePnmRgb(source, sw, sh, cw, ch, bits);
        case 8:
        case 9:
            return ScaleFiltered(source, static_cast<int>(sw), static_cast<int>(sh),
                                 mode == 8 ? KERNEL_BILINEAR : KERNEL_BOX, static_cast<int>(depth),
                                 static_cast<int>(cw), static_cast<int>(ch), bits);
        default:
            return 0;
    }
}
