// The fixed argument lists of the scalers, each building its request.
#include "scalers/Scalers.h"

namespace {

// Fills a ScaleRequest field by field, by name, so the order of the struct's members does not
// matter; the order of the parameters does. Eight of the twelve are std::uint32_t, and two of them
// swapped, such as a width and a height, still compile. Nothing is checked here: sizes and
// pointers reach the scaler as the caller gave them.
ScaleRequest RegionRequest(int region, FIBITMAP* source, std::uint32_t scaledWidth,
                           std::uint32_t scaledHeight, std::uint32_t canvasWidth,
                           std::uint32_t canvasHeight, BYTE* targetBits, RGBQUAD* targetPalette,
                           std::uint32_t regionWidth, std::uint32_t regionHeight,
                           std::uint32_t regionLeft, std::uint32_t regionTop) {
    // The request starts without arguments, so a member added to ScaleRequest without an
    // initialiser of its own has to be set here too, or the scalers would read an indeterminate
    // value.
    ScaleRequest request;
    request.region = region;
    request.source = source;
    request.scaledWidth = scaledWidth;
    request.scaledHeight = scaledHeight;
    request.canvasWidth = canvasWidth;
    request.canvasHeight = canvasHeight;
    request.targetBits = targetBits;
    request.targetPalette = targetPalette;
    // Sizes come before offsets, as in the argument lists below. With region 0 and both sizes 0
    // the request describes a frame render.
    request.regionWidth = regionWidth;
    request.regionHeight = regionHeight;
    request.regionLeft = regionLeft;
    request.regionTop = regionTop;
    return request;
}

}  // namespace

// The inner call passes one ScaleRequest, so overload resolution picks the const ScaleRequest&
// version from Scalers.h and this function does not call itself. The temporary request lives until
// that call returns, so a scaler must not keep a reference to it. The result goes back unchanged,
// 0 meaning failure.
int ScaleAreaShrink(int region, FIBITMAP* source, std::uint32_t scaledWidth,
                    std::uint32_t scaledHeight, std::uint32_t canvasWidth,
                    std::uint32_t canvasHeight, BYTE* targetBits, RGBQUAD* targetPalette,
                    std::uint32_t regionWidth, std::uint32_t regionHeight, std::uint32_t regionLeft,
                    std::uint32_t regionTop) {
    return ScaleAreaShrink(RegionRequest(region, source, scaledWidth, scaledHeight, canvasWidth,
                                         canvasHeight, targetBits, targetPalette, regionWidth,
                                         regionHeight, regionLeft, regionTop));
}

// The interpolate flag sits between the palette and the region sizes, not at the end. Moved behind
// regionTop it would still compile, because int and std::uint32_t convert into each other
// silently, and every region value would shift by one place.
int ScaleAreaEnlarge(int region, FIBITMAP* source, std::uint32_t scaledWidth,
                     std::uint32_t scaledHeight, std::uint32_t canvasWidth,
                     std::uint32_t canvasHeight, BYTE* targetBits, RGBQUAD* targetPalette,
                     int interpolate, std::uint32_t regionWidth, std::uint32_t regionHeight,
                     std::uint32_t regionLeft, std::uint32_t regionTop) {
    // The flag is no part of the request: it travels beside it as the second argument, which also
    // selects the overload.
    return ScaleAreaEnlarge(
        RegionRequest(region, source, scaledWidth, scaledHeight, canvasWidth, canvasHeight,
                      targetBits, targetPalette, regionWidth, regionHeight, regionLeft, regionTop),
        interpolate);
}

// Has the same parameter types in the same order as ScaleAreaShrink, ScaleLinear and
// ScaleNoFilter, so a change to the order here has to be made in all four and in RegionRequest's
// callers.
int ScaleAreaMap(int region, FIBITMAP* source, std::uint32_t scaledWidth,
                 std::uint32_t scaledHeight, std::uint32_t canvasWidth, std::uint32_t canvasHeight,
                 BYTE* targetBits, RGBQUAD* targetPalette, std::uint32_t regionWidth,
                 std::uint32_t regionHeight, std::uint32_t regionLeft, std::uint32_t regionTop) {
    return ScaleAreaMap(RegionRequest(region, source, scaledWidth, scaledHeight, canvasWidth,
                                      canvasHeight, targetBits, targetPalette, regionWidth,
                                      regionHeight, regionLeft, regionTop));
}

int ScaleLinear(int region, FIBITMAP* source, std::uint32_t scaledWidth, std::uint32_t scaledHeight,
                std::uint32_t canvasWidth, std::uint32_t canvasHeight, BYTE* targetBits,
                RGBQUAD* targetPalette, std::uint32_t regionWidth, std::uint32_t regionHeight,
                std::uint32_t regionLeft, std::uint32_t regionTop) {
    return ScaleLinear(RegionRequest(region, source, scaledWidth, scaledHeight, canvasWidth,
                                     canvasHeight, targetBits, targetPalette, regionWidth,
                                     regionHeight, regionLeft, regionTop));
}

int ScaleNoFilter(int region, FIBITMAP* source, std::uint32_t scaledWidth,
                  std::uint32_t scaledHeight, std::uint32_t canvasWidth, std::uint32_t canvasHeight,
                  BYTE* targetBits, RGBQUAD* targetPalette, std::uint32_t regionWidth,
                  std::uint32_t regionHeight, std::uint32_t regionLeft, std::uint32_t regionTop) {
    return ScaleNoFilter(RegionRequest(region, source, scaledWidth, scaledHeight, canvasWidth,
                                       canvasHeight, targetBits, targetPalette, regionWidth,
                                       regionHeight, regionLeft, regionTop));
}

// This list has no region arguments. To render a region in this mode, build a ScaleRequest and
// call the one-argument overload.
int ScaleNearest(FIBITMAP* source, std::uint32_t scaledWidth, std::uint32_t scaledHeight,
                 std::uint32_t canvasWidth, std::uint32_t canvasHeight, BYTE* canvasBits,
                 RGBQUAD* canvasPalette) {
    return ScaleNearest(FrameRequest(source, scaledWidth, scaledHeight, canvasWidth, canvasHeight,
                                     canvasBits, canvasPalette));
}

// The block size follows four other std::uint32_t values, so exchanging it with canvasHeight goes
// unnoticed by the compiler. Like the interpolate flag, it is passed beside the request.
int ScaleLowpass(FIBITMAP* source, std::uint32_t scaledWidth, std::uint32_t scaledHeight,
                 std::uint32_t canvasWidth, std::uint32_t canvasHeight, std::uint32_t blockSize,
                 BYTE* canvasBits, RGBQUAD* canvasPalette) {
    return ScaleLowpass(FrameRequest(source, scaledWidth, scaledHeight, canvasWidth, canvasHeight,
                                     canvasBits, canvasPalette),
                        blockSize);
}

int ScalePnm8(FIBITMAP* source, std::uint32_t scaledWidth, std::uint32_t scaledHeight,
              std::uint32_t canvasWidth, std::uint32_t canvasHeight, BYTE* canvasBits,
              RGBQUAD* canvasPalette) {
    return ScalePnm8(FrameRequest(source, scaledWidth, scaledHeight, canvasWidth, canvasHeight,
                                  canvasBits, canvasPalette));
}

// Takes no palette, unlike ScalePnm8: the scaler accepts only 24-bit and 32-bit sources, whose
// pixels hold their colours themselves. For an 8-bit source it returns 0 before the canvas is
// touched, so the null palette below is not needed there either.
int ScalePnmRgb(FIBITMAP* source, std::uint32_t scaledWidth, std::uint32_t scaledHeight,
                std::uint32_t canvasWidth, std::uint32_t canvasHeight, BYTE* canvasBits) {
    return ScalePnmRgb(FrameRequest(source, scaledWidth, scaledHeight, canvasWidth, canvasHeight,
                                    canvasBits, nullptr));
}
